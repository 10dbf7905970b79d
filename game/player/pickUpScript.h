#pragma once
// An object the phone player picks up and carries: at start it is placed at `resetPos`. A press
// on it (the primary button going down while the pointer's hitObject is this object), in Mobile
// Mode and while it is not carried, picks it up: `dist` takes its distance to the main camera.
// While carried it floats level in front of the view, at three quarters of that distance, each
// frame. After all other updates (lateUpdate), an object lower than `resetPos` is raised to its
// height, carried or not, keeping its horizontal position.
//
// resetDrag() (also the named message "resetDrag", for the scene's controls) and disabling the
// object drop it back at `resetPos`. A second press while carried does nothing.
#include "engine/Engine.h"

class pickUpScript : public engine::Behaviour {
    ENGINE_BEHAVIOUR(pickUpScript)
public:
    engine::ObjectRef resetPos;
    float dist = 0;       // run time
    bool pressed = false; // run time: carried

    static void describe(engine::ClassBuilder<pickUpScript>& c) {
        ENGINE_FIELDS(c, resetPos);
        ENGINE_MESSAGES(c, resetDrag);
    }
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override { resetDrag(); }
    void resetDrag();
};
