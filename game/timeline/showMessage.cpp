/*
 * start() opens the box, update() polls for a press and next() moves the timeline when the timer
 * fires.
 */
#include "timeline/showMessage.h"

#include "engine/World.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void showMessage::describe(engine::ClassBuilder<showMessage>& c) { ENGINE_FIELDS(c, message); }

void showMessage::start() { uiController::showMessage(message); }

void showMessage::update() {
    if (!gameObject().world().input().primaryDown()) return;
    uiController::hideMessage();
    // The delay keeps the step alive for one slide's time after the box is told to hide.
    invoke(&showMessage::next, appManager::wipeSpeed);
}

void showMessage::next() { timeLineController::moveNext(); }
