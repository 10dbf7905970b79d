#pragma once
// A teleport point: the behaviour on each teleport marker object (tagged "teleporter", its first
// child the visible marker) that says which point it is and whether it is offered to the player.
// The level controller numbers the points and withdraws them at level start; the teleporter step
// offers and withdraws them. (Partial: the teleport itself, on pointer release over an offered
// marker, joins it with player movement.)
#include "engine/Engine.h"

class teleporter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(teleporter)
public:
    std::int32_t teleporterID = 0;
    bool active = false;

    static void describe(engine::ClassBuilder<teleporter>& c) { ENGINE_FIELDS(c, teleporterID, active); }
};
