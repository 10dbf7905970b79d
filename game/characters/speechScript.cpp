#include "characters/speechScript.h"

ENGINE_REGISTER(speechScript)

namespace {
engine::StaticReset reset([] {
    speechScript::timeLineControlled = false;
    speechScript::character = {};
    speechScript::isSpeaking = false;
});
} // namespace

void speechScript::describe(engine::ClassBuilder<speechScript>& c) {
    c.field("characterSpeaking", &speechScript::characterSpeaking)
        .field("speech", &speechScript::speech)
        .field("waitForSpeech", &speechScript::waitForSpeech)
        .field("continueAfterSpeech", &speechScript::continueAfterSpeech);
}

void speechScript::start() {
    isSpeaking = waitForSpeech;
    if (timeLineControlled) {
        timeLineControlled = false;
    } else {
        character = gameObject().world().find(characterSpeaking == Roy ? "Roy" : "Player");
    }
}
