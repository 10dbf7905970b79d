#include "phone/appManager.h"

ENGINE_REGISTER(appManager)

namespace {
engine::StaticReset reset([] { appManager::mapDisabled = false; });
} // namespace

void appManager::disableMap(bool opt) { mapDisabled = opt; }
