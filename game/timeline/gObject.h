#pragma once
// Object settings on an ordinary level object: its starting visibility and collision, and the
// height the target arrow aims above it (read by the highlighting step).
//
// When the object is created it is shown or hidden by `isVisible` at once and its colliders
// are set by `isCollidable`; 0.1 s later (whether or not it is active then) it is entered in
// the level controller's visibility registry, unless an object of its name is there already,
// and it and its direct children are shown or hidden by `isVisible` again. Registering lets a
// later visibility step find a hidden object by name.
//
// Colliders: nothing changes when the object itself has neither a box nor a mesh collider.
// With `allChildren`, every box and mesh collider of the object and of the descendants that
// are active below it (by their own flags) is switched, so that an object hidden at start
// still gets the collision its author asked for when it is shown; without it, the object's
// box collider, or else its mesh collider.
#include "engine/Engine.h"

class gObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gObject)
public:
    bool isVisible = true;
    float targetArrowOffest = 0;
    bool isCollidable = true;
    bool allChildren = false;

    static void describe(engine::ClassBuilder<gObject>& c);
    void awake() override;

    void visible();
    // Applies `isCollidable` (the argument is not used).
    void collidable(bool col);
};
