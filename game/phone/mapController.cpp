#include "phone/mapController.h"

ENGINE_REGISTER(mapController)

namespace {
engine::StaticReset reset([] { mapController::mapOpen = false; });
} // namespace

void mapController::makeKey() { engine::log().info("mapController.makeKey"); }
