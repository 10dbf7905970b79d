#include "timeline/changeScene.h"

#include "characters/speechScript.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

ENGINE_REGISTER(changeScene)

void changeScene::describe(engine::ClassBuilder<changeScene>& c) {
    c.field("waitForSpeech", &changeScene::waitForSpeech)
        .field("clickToEnd", &changeScene::clickToEnd)
        .field("mustHaveClicked", &changeScene::mustHaveClicked)
        .field("onlyOnTriggerHover", &changeScene::onlyOnTriggerHover)
        .field("delayTime", &changeScene::delayTime)
        .field("sceneNameToJumpTo", &changeScene::sceneNameToJumpTo, {.nameOf = "step-template"});
}

void changeScene::start() {
    if (clickToEnd) startRoutine(clickRoutine());
    if (delayTime > 0) {
        invoke(&changeScene::end, delayTime);
        return;
    }
    if (!waitForSpeech && !clickToEnd && !onlyOnTriggerHover) startRoutine(shortRoutine());
}

engine::Routine changeScene::clickRoutine() {
    auto& input = gameObject().world().input();
    for (;;) {
        if (input.primaryDown() && (!onlyOnTriggerHover || VR_Controller::teleport)) end();
        co_await engine::nextFrame();
    }
}

engine::Routine changeScene::shortRoutine() {
    co_await engine::waitSeconds(0.2f);
    end();
}

void changeScene::update() {
    if (!waitForSpeech || speechScript::isSpeaking) return;
    if (!mustHaveClicked)
        end();
    else if (gameObject().world().input().primaryDown())
        invoke(&changeScene::end, 1.0f);
}

void changeScene::onDestroy() { cancelInvoke(&changeScene::end); }

void changeScene::end() { timeLineController::advance(sceneNameToJumpTo); }
