/*
 * A one-shot startPrompt and a repeating prompt both end in playReminder, which sends the clip at
 * the shared index promptCount and then advances it.
 */
#include "timeline/timedPrompts.h"

#include "engine/World.h"

void timedPrompts::describe(engine::ClassBuilder<timedPrompts>& c) {
    ENGINE_FIELD(c, speaker, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, initialDelay, delayTime, prompts);
}

void timedPrompts::start() {
    speakerObject = gameObject().world().find(speaker);
    if (initialDelay != 0)
        invoke(&timedPrompts::startPrompt, static_cast<float>(initialDelay));
    else
        loop();
}

void timedPrompts::loop() {
    // After an initialDelay the first reminder has already played, so a delayTime of 0 leaves just
    // that one.
    if (delayTime <= 0) return;
    const auto every = static_cast<float>(delayTime);
    invokeRepeating(&timedPrompts::prompt, every, every);
}

void timedPrompts::startPrompt() {
    playReminder();
    loop();
}

void timedPrompts::prompt() { playReminder(); }

void timedPrompts::playReminder() {
    if (prompts.empty()) return;
    // Both fields are public and can change between calls, so the index is checked again before
    // use.
    if (promptCount < 0 || promptCount >= static_cast<std::int32_t>(prompts.size())) promptCount = 0;
    if (engine::Object* who = speakerObject.get())
        who->sendMessage("speak", prompts[static_cast<std::size_t>(promptCount)]);
    // Advances even when no speaker was found; three prompts give 0, 1, 2, 0.
    if (++promptCount >= static_cast<std::int32_t>(prompts.size())) promptCount = 0;
}

void timedPrompts::onDestroy() {
    if (engine::Object* who = gameObject().world().find(speaker)) who->sendMessage("stopAudio");
    cancelInvoke(&timedPrompts::prompt);
}
