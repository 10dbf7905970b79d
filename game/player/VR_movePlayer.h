#pragma once
// A player-placement step: puts the player at the object named `newPosition`, facing the
// object named `lookAtObject`, when the step starts and when the timeline replays it. For now
// it places the object "Player" and turns it; the camera work joins it with the player
// subsystem.
#include "engine/Engine.h"

class VR_movePlayer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_movePlayer)
public:
    std::string newPosition;
    std::string lookAtObject;
    float heightOffset = 0;
    float targetVerticalMod = 0;

    static inline engine::Event<> OnVrRotate;
    ENGINE_RESET(OnVrRotate);

    static void describe(engine::ClassBuilder<VR_movePlayer>& c);
    void start() override { movePlayer(); }
    void movePlayer();
};
