#pragma once
// Clip-list animations: a behaviour that plays one of a list of named clips at a time (a face
// that talks or blinks, a prop that swings), without the parameters and state machine of an
// Animator (engine/Animator.h).
//
// A clip (AnimationClip, a shared asset) has a name, a length and whether it loops. Playing
// state follows the scaled frame clock and the clip's length, like audio sources do with the
// unscaled one: a clip started at time t plays while the clock is below t + length (for ever
// when it loops). The front end poses the object from the clip that plays; the game only asks
// which one does.
//
// | operation       | effect                                                                  |
// |-----------------|-------------------------------------------------------------------------|
// | play(name)      | stops the clip that plays and starts `name` from its beginning; a clip |
// |                 | that is already playing goes on without rewinding. False (with a log   |
// |                 | line) when neither `clips` nor `clip` has that name                    |
// | play()          | the same with `clip`, the default clip                                 |
// | stop(name)      | stops `name` if it is the one playing                                  |
// | stop()          | stops whatever plays                                                    |
// | isPlaying(name) | `name` plays (started and not over)                                     |
//
// The transcript ("animation") gets "NAME: CLIP" (signed by `voice`: its object's name unless
// set) whenever play starts a clip that was not playing; playing automatically on enable and
// stopping are not written.
//
// Enabling the behaviour (activating its object) plays `clip` when `playAutomatically` is set;
// disabling it stops the clip. Clips are found by their name, so two assets of one name in
// `clips` leave the second unreachable.
//
// Authored moments: a clip may list events, named messages sent to the animation's own object
// (Object::sendMessage) when the clip reaches their time. They are checked in update, once per
// frame: every event whose time the clip passed since the previous frame is sent, in order of
// time (an event at 0 in the first update after the clip started; a looping clip sends its
// events again each round; a clip that is stopped or replaced sends none of the rest). A frame
// late, never early.
//
// Authored form of a clip (a level file's asset of type "animation"):
//   {animation: roy blink, name: blink, length: 0.2, loop: true}   # name: the id when absent
//   {animation: titles, length: 8, events: [{time: 0.5, message: loadText}, {time: 6, message: showPrompt}]}
#include "engine/Assets.h"
#include "engine/ClassInfo.h"
#include "engine/Transcript.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldSource;
struct FieldErrors;

struct AnimationClip : Asset {
    static constexpr const char* assetType = "animation";
    struct Event {
        float time = 0; // seconds into the clip
        std::string message;
    };
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<Event> events; // by time
    static std::shared_ptr<AnimationClip> read(const FieldSource& s, FieldErrors& e);
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

class Animation : public Behaviour {
    ENGINE_BEHAVIOUR(Animation)
public:
    AnimationClipRef clip; // the default clip
    std::vector<AnimationClipRef> clips;
    bool playAutomatically = true;
    TranscriptVoice voice; // run time: how its transcript lines are signed, or silent

    static void describe(ClassBuilder<Animation>& c);

    bool play();
    bool play(std::string_view name);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    // The clip of that name in `clips` (or the default clip), or none.
    AnimationClipRef getClip(std::string_view name) const;
    // The clip that plays, or none.
    AnimationClipRef playingClip() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    bool begin(AnimationClipRef c, bool told);
    double now() const;

    AnimationClipRef m_playing;
    double m_startedAt = 0;
    double m_sentUpTo = -1; // seconds into the clip up to which its events have been sent
};

} // namespace engine
