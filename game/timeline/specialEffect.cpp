/*
 * Triggers the flash once from start() and keeps no state.
 */
#include "timeline/specialEffect.h"

#include "hud/uiController.h"

void specialEffect::start() { uiController::UIeffectFlash(); }
