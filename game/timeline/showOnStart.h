#pragma once
// A show-on-start step: activates `objectToShow` when its step is created; it stays active
// after the step.
#include "engine/Engine.h"

class showOnStart : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showOnStart)
public:
    engine::ObjectRef objectToShow;

    static void describe(engine::ClassBuilder<showOnStart>& c) { ENGINE_FIELDS(c, objectToShow); }
    void awake() override;
};
