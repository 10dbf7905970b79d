#include "player/playerMove.h"

#include "flow/gameController.h"
#include "player/playerController.h"

void playerMove::start() {
    auto& w = gameObject().world();
    engine::Object* place = nullptr;
    if (!nameOfDestionationObject.empty()) {
        place = w.find(nameOfDestionationObject);
        if (!place)
            w.log().warningf("playerMove: no object \"{}\" to move the player to", nameOfDestionationObject);
    } else if (mapDestination >= 0 &&
               mapDestination < static_cast<std::int32_t>(gameController::mapLocations.size())) {
        place = gameController::mapLocations[static_cast<std::size_t>(mapDestination)].get();
        if (!place) w.log().warningf("playerMove: map location {} no longer exists", mapDestination);
    } else {
        w.log().warningf("playerMove: map location {} is not one of the {} map locations", mapDestination,
                         gameController::mapLocations.size());
    }
    if (!place) return;
    playerController::movePlayer(place->transform().position());
    w.transcript().add("player", "moved to: " + place->name());
}
