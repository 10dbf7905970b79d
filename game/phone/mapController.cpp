#include "phone/mapController.h"

void mapController::makeKey() { engine::log().info("mapController.makeKey"); }
