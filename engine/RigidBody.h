#pragma once
// A rigid body: the handle through which code turns and moves a physical object. There are no
// dynamics (engine/Physics.h): nothing falls, pushes or spins by itself, so a rigid body keeps
// whatever pose it is given, and its pose is its object's world pose. Code that knocks an
// object over or rights it again goes through here, as it would with a simulated body.
#include "engine/ClassInfo.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class RigidBody : public Behaviour {
    ENGINE_BEHAVIOUR(RigidBody)
public:
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    // Turns from the current rotation towards `target` by at most `maxDegrees`.
    void rotateTowards(const glm::quat& target, float maxDegrees);
};

// The angle between two rotations, in degrees (0 to 180).
float angleBetween(const glm::quat& a, const glm::quat& b);

} // namespace engine
