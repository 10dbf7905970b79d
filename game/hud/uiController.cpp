#include "hud/uiController.h"

ENGINE_REGISTER(uiController)

namespace {
engine::StaticReset reset([] { uiController::UIopen = false; });
} // namespace
