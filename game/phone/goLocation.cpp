/*
 * Sends the player to one place and notices the arrival. Creation applies the marker lock, the
 * first frame settles on a destination, marks it and launches the map opening, and from then on
 * each frame compares the player's distance with the destination. On arrival the marker, badge,
 * lock and map view are undone before listeners and the timeline are told.
 */
#include "phone/goLocation.h"

#include "engine/World.h"
#include "flow/gameController.h"
#include "phone/appManager.h"
#include "phone/mapController.h"
#include "player/playerController.h"
#include "timeline/timeLineController.h"

#include <glm/geometric.hpp>

glm::vec3 goLocation::playerNow() {
    if (engine::Object* p = playerController::player.get()) return p->transform().position();
    return playerController::playerPosition;
}

void goLocation::describe(engine::ClassBuilder<goLocation>& c) {
    ENGINE_FIELDS(c, destinationNumber);
    ENGINE_FIELD(c, itemName, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, lockMapToLocation, nextScene, lookAtObject);
}

void goLocation::awake() {
    if (lockMapToLocation) mapController::onlyUseDestinationMarker = true;
}

void goLocation::start() {
    auto& w = gameObject().world();
    if (!itemName.empty()) {
        lookAtObject = w.find(itemName);
        // The reference is now empty, so the block below is skipped and index 0 is looked up like
        // an authored number.
        if (!lookAtObject) destinationNumber = 0;
    }
    auto& locations = gameController::mapLocations;
    if (engine::Object* target = lookAtObject.get()) {
        target->sendMessage("activate");
        gameController::addLocation(target);
        // Rebuilding replaces the markers and turns their highlights off, so it has to come before
        // setDestinationMarker.
        mapController::makeKey();
        // The added place is taken to be the last one: with 5 locations in the list now, the index
        // is 4.
        destinationNumber = static_cast<std::int32_t>(locations.size()) - 1;
    }
    mapController::setDestinationMarker(destinationNumber);
    m_showMap = startRoutine(showMap());
    // An index out of range or an empty reference leaves hasDestination false, and update then
    // does nothing.
    if (destinationNumber >= 0 && destinationNumber < static_cast<std::int32_t>(locations.size()))
        if (engine::Object* place = locations[static_cast<std::size_t>(destinationNumber)].get()) {
            destination = place->transform().position();
            m_place = place->name();
            hasDestination = true;
        }
    if (!hasDestination)
        w.log().warningf("goLocation {}: there is no map location {}", gameObject().name(),
                         destinationNumber);
}

engine::Routine goLocation::showMap() {
    appManager::closeApp();
    co_await engine::waitSeconds(appManager::wipeSpeed);
    appManager::openApp(1);
    co_await engine::waitSeconds(appManager::wipeSpeed);
    appManager::addAlert(1);
}

void goLocation::update() {
    if (arrived || !hasDestination) return;
    // The limit itself is still outside: 2.0 keeps walking, 1.99 arrives.
    if (glm::distance(destination, playerNow()) >= 2.0f) return;
    arrived = true;
    // Stopped before the badge is cleared, since a routine still waiting would open the map and
    // raise the badge after arrival.
    stopRoutine(m_showMap);
    mapController::clearDestinationMarker();
    appManager::clearAlert(1);
    if (!itemName.empty()) gameController::removeLocation();
    mapController::onlyUseDestinationMarker = false;
    mapController::cancelMapView();
    playerController::stopPlayer();
    mapController::shows("arrived: " + m_place);
    if (!onArrive.empty()) onArrive.invoke(destination);
    if (nextScene) timeLineController::moveNext();
}
