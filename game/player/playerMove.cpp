/*
 * Resolves one place, by name or by map index, and hands its position to playerController; each
 * way of failing has its own message.
 */
#include "player/playerMove.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "player/playerController.h"

#include <fmt/format.h>

void playerMove::start() {
    auto& w = gameObject().world();
    engine::Object* place = nullptr;
    // A name takes precedence, and one that is not found does not fall back to `mapDestination`.
    if (!nameOfDestionationObject.empty()) {
        place = w.find(nameOfDestionationObject);
        if (!place)
            engine::guardFailed(
                fmt::format("playerMove: no object \"{}\" to move the player to", nameOfDestionationObject),
                "name an object of the level in nameOfDestionationObject");
    } else if (mapDestination >= 0 &&
               mapDestination < static_cast<std::int32_t>(gameController::mapLocations.size())) {
        // The range test above makes this index valid: with three locations, 0 to 2 arrive here,
        // while -1 and 3 go to the last branch. The entry can still be null when its object has
        // gone.
        place = gameController::mapLocations[static_cast<std::size_t>(mapDestination)].get();
        if (!place)
            engine::guardFailed(fmt::format("playerMove: map location {} no longer exists", mapDestination),
                                "keep the map location's object in the level");
    } else {
        engine::guardFailed(fmt::format("playerMove: map location {} is not one of the {} map locations",
                                        mapDestination, gameController::mapLocations.size()),
                            "give a destination name, or a mapDestination within the map's locations");
    }
    if (!place) return;
    playerController::movePlayer(place->transform().position());
    w.transcript().add("player", "moved to: " + place->name());
}
