#include "phone/mapController.h"

void mapController::zoomMap(bool opt) {
    mapZoom = opt;
    engine::log().infof("mapController.zoomMap({})", opt);
}

void mapController::cancelMapView() {}

void mapController::makeKey() { engine::log().info("mapController.makeKey"); }
