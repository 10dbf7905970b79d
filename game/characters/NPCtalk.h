#pragma once
// A character's talk behaviour, on the character's root object (named after the character).
// It plays the lines it is sent on the root's audio source and animates the character while a
// line plays: the body (the root's first child) through its animator's booleans "walking",
// "talking", "shortTalk" and "idle", the face (the body's first child) through the clips
// "talking" and "blink" of its clip-list animation.
//
// Named messages:
// | message               | argument      | effect                                              |
// |-----------------------|---------------|-----------------------------------------------------|
// | "speak"               | clip (or none)| plays the clip and runs the talk animation until   |
// |                       |               | the source stops                                    |
// | "stopAudio"           | none          | stops the clip and ends the talk animation at once |
// | "clearAnimationBools" | none          | "walking", "talking", "shortTalk", "idle" false     |
//
// The body's "talking" flag follows `talkTime`, which flips on every line: true on a
// character's first line, false on its second, and so on; a walking character keeps
// "walking" and never gets "talking". Each line ends the talk animation when the source stops
// playing ("idle" true unless walking, the face blinks), so a new "speak" during a line
// switches to the new clip and both waits end with it. A line without a clip animates for one
// frame. Each line with a clip is written to the transcript ("speech": "Roy: CLIP ID").
//
// Set-up happens when the character is created: a missing audio source is added to the root;
// a missing body animator or face animation leaves that part unanimated.
#include "engine/Engine.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
} // namespace engine

class NPCtalk : public engine::Behaviour {
    ENGINE_BEHAVIOUR(NPCtalk)
public:
    // Run time.
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Animation> talk;
    bool talkTime = false;

    static void describe(engine::ClassBuilder<NPCtalk>& c);
    void awake() override;

    void speak(engine::ClipRef clip);
    void stopAudio();
    void clearAnimationBools();
    void endAnim();

private:
    void startTalk();
    void setBool(const char* name, bool value);
    bool getBool(const char* name) const;
    engine::Routine waitForClip();
};
