#pragma once
// A teleport point: the behaviour on each teleport marker object (tagged "teleporter", its first
// child the visible marker, beside the VR input package's TeleportReceiver, which it adds when
// the object has none) that says which point it is, whether it is offered, and what a jump
// through its receiver does.
//
// The level controller numbers the points and withdraws them at level start (the named message
// "numberTeleporter"); the teleporter step offers and withdraws them. A point is offered while
// `active` is set and its marker is visible; a point that is not offered does not teleport.
//
// Each frame, when the primary button is released while the pointer's hitObject is this object,
// it asks its receiver to teleport to the object's position (the receiver applies its lock-out
// and height offset, and glides when set to; a receiver that names no glided object glides the
// player). A jump (engine::TeleportMarker::jump):
//   1. with an object to face, turns the world about this point towards it (tools::vrRotate);
//   2. hides the marker of every point tagged "teleporter";
//   3. one second later shows each point's marker again as its `active` says, then deactivates
//      this point's object (so the point used stays hidden);
//   4. places the scratch object "transformer" at the target and moves the player there
//      (tools::vrMover);
//   5. writes "teleported: POINT" on the transcript's "player" channel; the receiver then raises
//      its shared event.
#include "engine/Engine.h"
#include "engine/VrInput.h"

#include <cstdint>

class teleporter : public engine::Behaviour, public engine::TeleportMarker {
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

    void awake() override;
    void start() override;
    void update() override;
    bool offered() const override;
    void jump(engine::TeleportReceiver& receiver, const glm::vec3& target) override;
    // Shows every point's marker as its `active` says, then deactivates this point's object.
    void showMarkers();
};
