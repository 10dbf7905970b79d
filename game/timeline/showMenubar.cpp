/*
 * Passes the authored flag to the HUD once, from start().
 */
#include "timeline/showMenubar.h"

#include "hud/uiController.h"

void showMenubar::start() { uiController::menubarVisibility(showMenuBar); }
