#include "characters/speechController.h"

#include "phone/appManager.h"

ENGINE_REGISTER(speechController)

namespace {
engine::StaticReset reset([] { speechController::instance = {}; });
} // namespace

void speechController::start() {
    if (!instance) instance = this;
    appManager::closeApp();
}
