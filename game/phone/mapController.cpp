#include "phone/mapController.h"

#include "engine/World.h"

void mapController::makeKey() { engine::log().info("mapController.makeKey"); }
