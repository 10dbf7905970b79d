/*
 * Without nonButton the flag is rewritten on each update, so a false set by a hide operation lasts
 * only until this marker's next update.
 */
#include "flow/uiState.h"

#include "engine/World.h"
#include "hud/tools.h"
#include "hud/uiController.h"

void uiState::awake() { uiController::UIopen = true; }

void uiState::update() {
    if (!nonButton)
        uiController::UIopen = true;
    else if (gameObject().world().input().primaryHeld())
        uiController::UIopen = tools::isPointerOverUIObject();
}

void uiState::onDisable() {
    if (!uiController::UIdelayClose()) gameObject().world().log().info("UIcontroller has been removed.");
}
