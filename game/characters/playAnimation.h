#pragma once
// A step that plays a one-off animation on a character's body (the first child of the object
// named `objectToAnimate`): when the step starts it fires the body animator's trigger
// `animationName` and moves the body by `positionOffset` (world units) and turns it by
// `angleOffset` degrees about its own vertical axis; when the step ends it moves and turns the
// body back by the same amounts and resets the trigger.
#include "engine/Engine.h"

#include <glm/vec3.hpp>
#include <string>

namespace engine {
class Animator;
}

class playAnimation : public engine::Behaviour {
    ENGINE_BEHAVIOUR(playAnimation)
public:
    std::string objectToAnimate;
    std::string animationName;
    glm::vec3 positionOffset{0, 0, 0};
    float angleOffset = 0;

    static void describe(engine::ClassBuilder<playAnimation>& c);
    void start() override;
    void onDisable() override;

private:
    engine::ObjectRef m_body; // set while the offset is applied
};
