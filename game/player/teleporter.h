#pragma once
// A teleport point: the behaviour on each teleport marker object (tagged "teleporter", its first
// child the visible marker) that says which point it is and whether it is offered to the player.
// The level controller numbers the points and withdraws them at level start (the named message
// "numberTeleporter"); the teleporter step offers and withdraws them. (Partial: the teleport itself, on
// pointer release over an offered marker, joins it with player movement.)
#include "engine/Engine.h"

class teleporter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(teleporter)
public:
    std::int32_t teleporterID = 0;
    bool active = false;

    static void describe(engine::ClassBuilder<teleporter>& c) {
        ENGINE_FIELDS(c, teleporterID, active);
        ENGINE_MESSAGES(c, numberTeleporter);
    }
    // Takes its number and is withdrawn until a step offers it.
    void numberTeleporter(std::int32_t id) {
        teleporterID = id;
        active = false;
    }
};
