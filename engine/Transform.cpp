/*
 * Stores each pose relative to the parent and derives world-space values by walking up the parent
 * chain on every call. Nothing is cached, so a change to an ancestor shows in the next read. The
 * world setters go the other way: they convert their argument into the parent's space and store
 * the local result, so a later move of the parent carries the object along.
 */
#include "engine/Transform.h"

#include "engine/Object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

namespace {
const Transform* parentOf(const Transform& t) {
    Object* p = t.object().parent();
    return p ? &p->transform() : nullptr;
}
} // namespace

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(m_rotation)); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { m_rotation = glm::quat(glm::radians(d)); }

glm::mat4 Transform::localMatrix() const {
    // Read right to left: a point is scaled first, then rotated, then moved.
    return glm::translate(glm::mat4(1), m_position) * glm::toMat4(m_rotation) *
           glm::scale(glm::mat4(1), m_scale);
}

glm::mat4 Transform::localToWorldMatrix() const {
    const Transform* p = parentOf(*this);
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
    const Transform* p = parentOf(*this);
    return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(m_position, 1)) : m_position;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parentOf(*this);
    // With an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored
    // as (2, 0, 0).
    m_position = p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(world, 1)) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parentOf(*this);
    return p ? glm::normalize(p->rotation() * m_rotation) : m_rotation;
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parentOf(*this);
    // Undoes the parent's world rotation, so that rotation() gives `world` back when it multiplies
    // the two again.
    m_rotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(glm::quat(glm::radians(d))); }

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parentOf(*this);
    // Multiplies component by component and leaves rotations between the levels out of account: a
    // parent scale of (2, 1, 1) and a local one of (1, 3, 1) give (2, 3, 1).
    return p ? p->lossyScale() * m_scale : m_scale;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector parallel to the direction leaves the roll undefined, so looking straight up or
    // down uses +Z instead.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH makes +Z face the direction, which is this engine's forward.
    setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // A quarter turn about +Y through the origin takes an object from (1, 0, 0) to (0, 0, -1).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::rotate(const glm::vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    // Multiplying on the right makes the axis a local one; normalizing keeps rounding errors from
    // building up over many calls.
    m_rotation = glm::normalize(m_rotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

} // namespace engine
