/*
 * Everything happens in awake(), which sets the shared help link before it opens the panel.
 */
#include "timeline/showHint.h"

#include "hud/hintController.h"
#include "hud/uiController.h"

void showHint::describe(engine::ClassBuilder<showHint>& c) { ENGINE_FIELDS(c, hintMessage, helpLink); }

void showHint::awake() {
    hintController::helpLink = helpLink;
    uiController::showHint(hintMessage);
}
