#pragma once
// A first-person view step: when it starts it activates the object of `firstpersonCamera`,
// makes that camera gameController::activeView and enables it, and deactivates the first child
// of the step's own object. Nothing happens to the camera without one.
#include "engine/Camera.h"
#include "engine/Engine.h"

class FpLookAndSelect : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FpLookAndSelect)
public:
    engine::Ref<engine::Camera> firstpersonCamera;

    static void describe(engine::ClassBuilder<FpLookAndSelect>& c) { ENGINE_FIELDS(c, firstpersonCamera); }
    void start() override;
};
