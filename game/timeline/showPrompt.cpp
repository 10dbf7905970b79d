/*
 * start() opens the prompt and subscribes to two shared events; each handler passes its option and
 * jump name to carryOut(), which turns the number into an action. stopListening() runs after an
 * answer and again from onDisable(), which also covers a step that ends unanswered.
 */
#include "timeline/showPrompt.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

void showPrompt::describe(engine::ClassBuilder<showPrompt>& c) {
    ENGINE_FIELDS(c, promptMessage, yesButtonText, noButtonText, yesOption, noOption);
    ENGINE_FIELD(c, jumpToSceneYes, {.nameOf = "step-template"});
    ENGINE_FIELD(c, jumpToSceneNo, {.nameOf = "step-template"});
}

void showPrompt::start() {
    VR_Controller::showPrompt(promptMessage, yesButtonText, noButtonText);
    VR_Controller::yesPress.subscribe(this, &showPrompt::yesButtonEvent);
    VR_Controller::noPress.subscribe(this, &showPrompt::noButtonEvent);
}

void showPrompt::yesButtonEvent() {
    audioManager::select();
    carryOut(static_cast<std::int32_t>(yesOption), jumpToSceneYes);
    // The step still exists here after a timeline move, because its removal takes effect at the
    // end of the frame.
    stopListening();
}

void showPrompt::noButtonEvent() {
    audioManager::select();
    carryOut(static_cast<std::int32_t>(noOption), jumpToSceneNo);
    stopListening();
}

void showPrompt::carryOut(std::int32_t option, const std::string& jumpTo) {
    // The two option types are distinct, so they arrive as a number: noAction::JumpTo comes in as
    // 3 and is read as yesAction::JumpTo.
    switch (static_cast<yesAction>(option)) {
    case yesAction::NextScene:
        timeLineController::moveNext();
        break;
    case yesAction::Nothing:
        engine::log().info("nothing");
        break;
    case yesAction::ExitGame:
        gameObject().world().loadScene("startup");
        break;
    case yesAction::JumpTo:
        timeLineController::goTo(timeLineController::getSceneId(jumpTo));
        break;
    }
}

void showPrompt::onDisable() { stopListening(); }

void showPrompt::stopListening() {
    VR_Controller::yesPress.unsubscribe(this, &showPrompt::yesButtonEvent);
    VR_Controller::noPress.unsubscribe(this, &showPrompt::noButtonEvent);
}
