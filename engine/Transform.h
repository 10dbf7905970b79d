#pragma once
// Position, rotation and scale of an object relative to its parent, with world-space views
// computed through the parent chain. Axes: +X right, +Y up, +Z forward; rotations are unit
// quaternions, angles in degrees where the API takes angles.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const glm::vec3& localPosition() const { return m_position; }
    void setLocalPosition(const glm::vec3& p) { m_position = p; }
    const glm::quat& localRotation() const { return m_rotation; }
    void setLocalRotation(const glm::quat& r) { m_rotation = glm::normalize(r); }
    const glm::vec3& localScale() const { return m_scale; }
    void setLocalScale(const glm::vec3& s) { m_scale = s; }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }

    // Turns the object so that +Z points at `target` (no change when target is at the object).
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    // Rotates the object about the line through `point` along `axis` by `degrees`,
    // moving its position and turning its rotation alike.
    void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const glm::vec3& axis, float degrees); // about a local axis

    Object& object() const { return m_owner; }
    void copyLocalFrom(const Transform& other) {
        m_position = other.m_position;
        m_rotation = other.m_rotation;
        m_scale = other.m_scale;
    }

private:
    Object& m_owner;
    glm::vec3 m_position{0, 0, 0};
    glm::quat m_rotation{1, 0, 0, 0};
    glm::vec3 m_scale{1, 1, 1};
};

} // namespace engine
