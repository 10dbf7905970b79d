#include "phone/mapController.h"

ENGINE_REGISTER(mapController)

void mapController::makeKey() { engine::log().info("mapController.makeKey"); }
