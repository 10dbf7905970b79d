#include "timeline/showPrompt.h"

#include "characters/audioManager.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

ENGINE_REGISTER(showPrompt)

void showPrompt::describe(engine::ClassBuilder<showPrompt>& c) {
    c.field("promptMessage", &showPrompt::promptMessage)
        .field("yesButtonText", &showPrompt::yesButtonText)
        .field("noButtonText", &showPrompt::noButtonText)
        .field("yesOption", &showPrompt::yesOption)
        .field("noOption", &showPrompt::noOption)
        .field("jumpToSceneYes", &showPrompt::jumpToSceneYes, {.nameOf = "step-template"})
        .field("jumpToSceneNo", &showPrompt::jumpToSceneNo, {.nameOf = "step-template"});
}

void showPrompt::start() {
    VR_Controller::showPrompt(promptMessage, yesButtonText, noButtonText);
    VR_Controller::yesPress.subscribe(this, &showPrompt::yesButtonEvent);
    VR_Controller::noPress.subscribe(this, &showPrompt::noButtonEvent);
}

void showPrompt::yesButtonEvent() {
    audioManager::select();
    carryOut(static_cast<std::int32_t>(yesOption), jumpToSceneYes);
    stopListening();
}

void showPrompt::noButtonEvent() {
    audioManager::select();
    carryOut(static_cast<std::int32_t>(noOption), jumpToSceneNo);
    stopListening();
}

void showPrompt::carryOut(std::int32_t option, const std::string& jumpTo) {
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
