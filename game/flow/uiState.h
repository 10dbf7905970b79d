#pragma once
// A UI-state marker on a UI layer: sets uiController::UIopen when created and every frame;
// with `nonButton`, only in frames in which the primary button is held, and then to whether the
// pointer is over a UI element tagged "UI" (tools::isPointerOverUIObject), leaving UIopen alone
// otherwise. When disabled it asks the HUD for its delayed close (uiController::UIdelayClose),
// logging "UIcontroller has been removed." when the HUD is gone.
#include "engine/Engine.h"

class uiState : public engine::Behaviour {
    ENGINE_BEHAVIOUR(uiState)
public:
    bool nonButton = false;

    static void describe(engine::ClassBuilder<uiState>& c) { ENGINE_FIELDS(c, nonButton); }
    void awake() override;
    void update() override;
    void onDisable() override;
};
