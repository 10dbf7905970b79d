#include "timeline/specialEffect.h"

#include "hud/uiController.h"

ENGINE_REGISTER(specialEffect)

void specialEffect::start() { uiController::UIeffectFlash(); }
