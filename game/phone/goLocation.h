#pragma once
// A destination step: sets where the player has to go, marks it on the map, opens the map and
// raises the map icon's badge, and once the player is within 2 units of it raises `onArrive`
// with the destination (and moves the timeline on with `nextScene`).
//
// When created, with `lockMapToLocation` only the destination's marker may be pressed. Before
// its first frame the destination is chosen: the object named `itemName` (added to the map's
// locations for the step and removed again on arrival), else `lookAtObject` (added and kept),
// else map location `destinationNumber`; a name that no object bears falls back to location 0.
// An added object is told "activate" and the key is rebuilt. The destination's marker is
// highlighted, and the map opens: the current application closes, wipeSpeed later the map
// flies up, and wipeSpeed after that the map icon's badge rises.
//
// Arrival (once per step): the highlight and the badge go, an added location goes again, any
// marker may be pressed again, the map view is cancelled, the player stops, the transcript's
// "map" channel gets "arrived: NAME", `onArrive` is raised and, with nextScene, the timeline
// moves on. Arriving ends a map opening still under way: no map or badge follows.
//
// The player's position is the player object's own (playerController::player), which
// playerController::playerPosition copies only from its first second on; without a player,
// playerPosition. A destination number outside the map's locations is logged and never
// arrives.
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
    // Where the player stands now (see above).
    static glm::vec3 playerNow();
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine showMap();
    engine::RoutineId m_showMap = 0;
    std::string m_place; // the destination's name
};
