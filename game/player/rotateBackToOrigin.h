#pragma once
// A self-righting object: at start it remembers its rigid body's rotation (`orig`; a rigid body
// is added when the object has none); each frame it turns the rigid body back towards it by at
// most `speed` × frame time degrees, whatever the angle it was knocked to.
#include "engine/Engine.h"
#include "engine/RigidBody.h"

#include <glm/gtc/quaternion.hpp>

class rotateBackToOrigin : public engine::Behaviour {
    ENGINE_BEHAVIOUR(rotateBackToOrigin)
public:
    float speed = 1;            // degrees per second
    glm::quat orig{1, 0, 0, 0}; // run time

    static void describe(engine::ClassBuilder<rotateBackToOrigin>& c) { ENGINE_FIELDS(c, speed); }
    void start() override;
    void update() override;

private:
    engine::Ref<engine::RigidBody> m_body;
};
