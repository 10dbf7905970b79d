#pragma once
// Spoken reminders while a step waits: the character on the object named `speaker` is sent
// "speak" with the reminders of `prompts` in turn (then from the first again), the first after
// `initialDelay` seconds and then every `delayTime` seconds; with `initialDelay` 0 the first
// comes after `delayTime`. When the step goes, the character is sent "stopAudio" and the
// reminders stop. No reminders play without prompts, and none repeat with a `delayTime` of 0 or
// less (a reminder every frame is never wanted).
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class timedPrompts : public engine::Behaviour {
    ENGINE_BEHAVIOUR(timedPrompts)
public:
    // Authored.
    std::string speaker;
    std::int32_t initialDelay = 0;
    std::int32_t delayTime = 0;
    std::vector<engine::ClipRef> prompts;

    // Run time.
    engine::ObjectRef speakerObject;
    std::int32_t promptCount = 0; // the next reminder

    static void describe(engine::ClassBuilder<timedPrompts>& c);
    void start() override;
    void onDestroy() override;
    void startPrompt();
    void prompt();

private:
    void loop();
    void playReminder();
};
