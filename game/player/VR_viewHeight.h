#pragma once
// Raises the player object (playerController::player) by `viewHeight` world units when it
// starts; nothing without a player.
#include "engine/Engine.h"

class VR_viewHeight : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_viewHeight)
public:
    float viewHeight = 0;

    static void describe(engine::ClassBuilder<VR_viewHeight>& c) { ENGINE_FIELDS(c, viewHeight); }
    void start() override;
};
