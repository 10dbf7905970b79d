#include "timeline/showHint.h"

#include "hud/hintController.h"
#include "hud/uiController.h"

ENGINE_REGISTER(showHint)

void showHint::describe(engine::ClassBuilder<showHint>& c) {
    c.field("hintMessage", &showHint::hintMessage).field("helpLink", &showHint::helpLink);
}

void showHint::awake() {
    hintController::helpLink = helpLink;
    uiController::showHint(hintMessage);
}
