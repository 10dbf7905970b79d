#include "timeline/showMenubar.h"

#include "hud/uiController.h"

ENGINE_REGISTER(showMenubar)

void showMenubar::start() { uiController::menubarVisibility(showMenuBar); }
