/*
 * A line runs in stages: start() settles the character, checkAudio() takes its source and sends
 * the clip, and waitForLine() watches that source before it may advance the timeline. The
 * character and `isSpeaking` are static, so all speech steps share them.
 */
#include "characters/speechScript.h"

#include "engine/Audio.h"
#include "engine/World.h"
#include "timeline/timeLineController.h"

void speechScript::describe(engine::ClassBuilder<speechScript>& c) {
    ENGINE_FIELD(c, characterSpeaking, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, speech, waitForSpeech, continueAfterSpeech, audio);
}

const char* speechScript::nameOf(speaker s) {
    for (auto& [name, value] : engine::EnumNames<speaker>::names())
        if (value == s) return name;
    return "";
}

void speechScript::start() {
    isSpeaking = waitForSpeech;
    if (timeLineControlled) {
        // Used up here, so the timeline's choice holds for one step and the next authored line
        // looks up its own character.
        timeLineControlled = false;
    } else {
        const char* name = nameOf(characterSpeaking);
        character = gameObject().world().find(name);
        if (!character)
            engine::log().warningf("speechScript: {}: no character named \"{}\"", gameObject().name(), name);
    }
    invoke(&speechScript::checkAudio, 0.25f);
}

void speechScript::checkAudio() {
    engine::Object* who = character.get();
    audio = who ? who->getComponent<engine::AudioSource>() : nullptr;
    if (who) who->sendMessage("speak", engine::Value(speech));
    startRoutine(waitForLine());
}

engine::Routine speechScript::waitForLine() {
    co_await engine::waitWhile([this] {
        // Fetched again at each check, so a source that disappears mid-line ends the wait.
        engine::AudioSource* a = audio.get();
        return a && a->isPlaying();
    });
    // Cleared before the half-second pause, so clicks are no longer held back during it.
    isSpeaking = false;
    co_await engine::waitSeconds(0.5f);
    if (continueAfterSpeech) timeLineController::moveNext();
}

void speechScript::onDisable() { isSpeaking = false; }
