#pragma once
// A speech line: a timeline step in which one character says one recorded line.
//
// When the step starts it sets `isSpeaking` to `waitForSpeech` (click triggers ignore clicks
// while it is set) and chooses its character: the one the timeline chose for a generated step
// (`timeLineControlled`, cleared here), or else the scene object named after
// `characterSpeaking` ("Player" or "Roy"). 0.25 s later (checkAudio) it takes the character's
// audio source and sends the character "speak" with `speech` (possibly none); the character's
// talk behaviour plays the clip. Once the source stops playing, `isSpeaking` is cleared and,
// 0.5 s later, with `continueAfterSpeech`, the timeline moves on once.
//
// Removing the step clears `isSpeaking` at once and ends the wait, so a step removed mid-line
// never advances; the character's clip plays on. A line without a clip, with no character of
// that name, or whose character has no audio source ends at once: the wait sees nothing
// playing at its first check (one frame after checkAudio). A missing character is logged.
#include "engine/Engine.h"

#include <cstdint>

namespace engine {
class AudioSource;
}

class speechScript : public engine::Behaviour {
    ENGINE_BEHAVIOUR(speechScript)
public:
    enum speaker : std::int32_t { Player = 0, Roy = 1 };

    speaker characterSpeaking = Player;
    engine::ClipRef speech;
    bool waitForSpeech = true;
    bool continueAfterSpeech = false;
    engine::Ref<engine::AudioSource> audio; // run time: the character's audio source

    // Set by the timeline's addSpeech: `character` is already chosen for the next speech step.
    static inline bool timeLineControlled = false;
    ENGINE_RESET(timeLineControlled);
    static inline engine::ObjectRef character;
    ENGINE_RESET(character);
    static inline bool isSpeaking = false;
    ENGINE_RESET(isSpeaking);

    static void describe(engine::ClassBuilder<speechScript>& c);
    void start() override;
    void onDisable() override;
    void checkAudio();

    // The name of the scene object of `s`.
    static const char* nameOf(speaker s);

private:
    engine::Routine waitForLine();
};

ENGINE_ENUM_NAMES(speechScript::speaker, Player, Roy)
