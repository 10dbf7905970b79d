#include "phone/goLocation.h"

#include "engine/World.h"
#include "flow/gameController.h"
#include "player/playerController.h"
#include "timeline/timeLineController.h"

#include <glm/geometric.hpp>

namespace {
glm::vec3 playerPosition() {
    if (engine::Object* p = playerController::player.get()) return p->transform().position();
    return playerController::playerPosition;
}
} // namespace

void goLocation::describe(engine::ClassBuilder<goLocation>& c) {
    ENGINE_FIELDS(c, destinationNumber);
    ENGINE_FIELD(c, itemName, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, lockMapToLocation, nextScene, lookAtObject);
}

void goLocation::start() {
    auto& w = gameObject().world();
    if (!itemName.empty()) {
        lookAtObject = w.find(itemName);
        if (!lookAtObject) destinationNumber = 0;
    }
    auto& locations = gameController::mapLocations;
    if (engine::Object* target = lookAtObject.get()) {
        target->sendMessage("activate");
        gameController::addLocation(target);
        destinationNumber = static_cast<std::int32_t>(locations.size()) - 1;
    }
    if (destinationNumber >= 0 && destinationNumber < static_cast<std::int32_t>(locations.size()))
        if (engine::Object* place = locations[static_cast<std::size_t>(destinationNumber)].get()) {
            destination = place->transform().position();
            hasDestination = true;
        }
    if (!hasDestination)
        w.log().warningf("goLocation {}: there is no map location {}", gameObject().name(),
                         destinationNumber);
}

void goLocation::update() {
    if (arrived || !hasDestination) return;
    if (glm::distance(destination, playerPosition()) >= 2.0f) return;
    arrived = true;
    if (!itemName.empty()) gameController::removeLocation();
    playerController::stopPlayer();
    if (!onArrive.empty()) onArrive.invoke(destination);
    if (nextScene) timeLineController::moveNext();
}
