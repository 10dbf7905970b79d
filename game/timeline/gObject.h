#pragma once
// Object settings on an ordinary level object. Partial: for now only the height the target arrow
// aims above the object; the starting visibility and collision join it with the world-state steps.
#include "engine/Engine.h"

class gObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gObject)
public:
    float targetArrowOffest = 0;

    static void describe(engine::ClassBuilder<gObject>& c) {
        c.field("targetArrowOffest", &gObject::targetArrowOffest);
    }
};
