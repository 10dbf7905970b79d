#pragma once
// A destination step: sets where the player has to go and, once the player is within 2 units of
// it, raises `onArrive` with the destination (and moves the timeline on with `nextScene`).
// Partial: the destination is chosen, its object told "activate", the arrival found and
// announced; the map's marker highlight, opening the map and the map icon's badge join it with
// the map.
//
// The destination is the object named `itemName` (added to the map's locations for the step and
// removed again on arrival), else `lookAtObject` (added and kept), else map location
// `destinationNumber`. A name that no object bears falls back to location 0. The player's
// position is that of playerController.player (playerController.playerPosition while no player
// is published). Arrival is announced once per step. `lockMapToLocation` is kept for the map's
// markers and has no effect yet; a destination number outside the map's locations is logged and
// never arrives.
#include "engine/Engine.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

class goLocation : public engine::Behaviour {
    ENGINE_BEHAVIOUR(goLocation)
public:
    using arrivedEvent = engine::Event<glm::vec3>;

    // Authored.
    std::int32_t destinationNumber = 0;
    std::string itemName;
    bool lockMapToLocation = false;
    bool nextScene = false;
    engine::ObjectRef lookAtObject;

    // Run time.
    glm::vec3 destination{0, 0, 0};
    bool arrived = false;
    bool hasDestination = false; // a location was found to go to

    // Raised with the destination when the player arrives; subscribers remove themselves.
    static inline arrivedEvent onArrive;
    ENGINE_RESET(onArrive);

    static void describe(engine::ClassBuilder<goLocation>& c);
    void start() override;
    void update() override;
};
