/*
 * Turns a press on a marker into a walk to its location index, unless the map is locked to another
 * marker.
 */
#include "phone/keyId.h"

#include "characters/audioManager.h"
#include "phone/appManager.h"
#include "phone/mapController.h"

void keyId::pressed() {
    if (mapController::onlyUseDestinationMarker && id != mapController::selectedDestination) return;
    mapController::setDestination(id);
    appManager::mapHomeClicked();
    audioManager::clicked();
}
