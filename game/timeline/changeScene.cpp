/*
 * Arms the timed and press-driven endings in start(), while update() watches for the end of speech
 * frame by frame. Each route finishes in end(), which moves the timeline.
 */
#include "timeline/changeScene.h"

#include "characters/speechScript.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

void changeScene::describe(engine::ClassBuilder<changeScene>& c) {
    ENGINE_FIELDS(c, waitForSpeech, clickToEnd, mustHaveClicked, onlyOnTriggerHover, delayTime);
    ENGINE_FIELD(c, sceneNameToJumpTo, {.nameOf = "step-template"});
}

void changeScene::start() {
    if (clickToEnd) startRoutine(clickRoutine());
    // A click routine started above keeps running beside the delay; the return only skips the 0.2
    // s default ending.
    if (delayTime > 0) {
        invoke(&changeScene::end, delayTime);
        return;
    }
    if (!waitForSpeech && !clickToEnd && !onlyOnTriggerHover) startRoutine(shortRoutine());
}

engine::Routine changeScene::clickRoutine() {
    auto& input = gameObject().world().input();
    // The loop has no exit of its own and goes on polling after a press.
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
