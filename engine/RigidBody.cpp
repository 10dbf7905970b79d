/*
 * Passes a body's pose straight to its object's transform and turns it in limited steps.
 */
#include "engine/RigidBody.h"

#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::quat RigidBody::rotation() const { return transform().rotation(); }
void RigidBody::setRotation(const glm::quat& world) { transform().setRotation(world); }
glm::vec3 RigidBody::position() const { return transform().position(); }
void RigidBody::setPosition(const glm::vec3& world) { transform().setPosition(world); }

float angleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence abs; min keeps rounding from taking acos out of range.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

void RigidBody::rotateTowards(const glm::quat& target, float maxDegrees) {
    glm::quat from = rotation();
    float angle = angleBetween(from, target);
    if (angle <= maxDegrees || angle <= 0) {
        setRotation(target);
        return;
    }
    // 90 degrees apart with a limit of 30 gives 1/3 of the way.
    setRotation(glm::slerp(from, target, std::max(maxDegrees, 0.0f) / angle));
}

} // namespace engine
