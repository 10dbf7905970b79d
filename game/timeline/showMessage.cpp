#include "timeline/showMessage.h"

#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

ENGINE_REGISTER(showMessage)

void showMessage::describe(engine::ClassBuilder<showMessage>& c) {
    c.field("message", &showMessage::message);
}

void showMessage::start() { uiController::showMessage(message); }

void showMessage::update() {
    if (!gameObject().world().input().primaryDown()) return;
    uiController::hideMessage();
    invoke(&showMessage::next, appManager::wipeSpeed);
}

void showMessage::next() { timeLineController::moveNext(); }
