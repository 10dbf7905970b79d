#pragma once
// A world-state step that shows or hides the object named `objectName` (and its direct
// children) when the step is created. Objects it touches are kept in the level controller's
// registry, so that a later step can find them by name while they are inactive.
#include "engine/Engine.h"

class objectVisibility : public engine::Behaviour {
    ENGINE_BEHAVIOUR(objectVisibility)
public:
    std::string objectName;
    bool isVisible = false;

    static void describe(engine::ClassBuilder<objectVisibility>& c);
    void awake() override { visible(isVisible); }

    void visible(bool viz);
    // The first registered object named `nm`, or none.
    static engine::Object* getInvisible(const std::string& nm);
};
