#pragma once
// A player-placement step: puts the player at the object named `newPosition` (the spot), facing
// the object named `lookAtObject`, when the step starts and whenever the timeline replays it
// (movePlayer, called on the step template after a jump).
//
// movePlayer turns the world about the spot so that the target lies straight ahead of the
// headset's heading (tools::vrRotate), moves the player to the spot's x and z at its own height
// (tools::vrMover), 0.1 s later tilts the headset camera (gameController::vrCam) by
// `targetVerticalMod` degrees about its own horizontal axis, raises the player by
// `heightOffset`, and raises OnVrRotate, so that characters re-place themselves. Each run adds
// its tilt and its height to what earlier runs left (a step played and then replayed tilts twice).
// The transcript's "player" channel gets "moved to: SPOT".
//
// A spot that no object bears is logged and nothing moves; without a `lookAtObject` the world is
// not turned, and a target that no object bears only skips the turn (tools::vrRotate logs it). The tilt is
// kept as a timed call that outlives the deactivation of the step, because replays run on the inactive
// template.
#include "engine/Engine.h"

#include <string>

class VR_movePlayer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_movePlayer)
public:
    using vrRotateEvent = engine::Event<>;

    std::string newPosition;
    std::string lookAtObject;
    float heightOffset = 0;
    float targetVerticalMod = 0;

    static inline vrRotateEvent OnVrRotate;
    ENGINE_RESET(OnVrRotate);

    static void describe(engine::ClassBuilder<VR_movePlayer>& c);
    void start() override { movePlayer(); }
    void movePlayer();
    // Tilts the headset camera by targetVerticalMod.
    void pitch();
};
