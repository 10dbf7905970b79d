/*
 * Converts points between world, viewport and screen space, turns viewport points back into rays,
 * and picks the cameras to draw with. The conversions take the view from the object's position and
 * rotation, leaving its scale out, and read the screen size anew on each call, so a resize needs
 * no notification. Points and rays share one half-extent helper, which keeps them inverse to each
 * other.
 */
#include "engine/Camera.h"

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Camera::describe(ClassBuilder<Camera>& c) {
    ENGINE_FIELDS(c, fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize, depth);
}

Camera* Camera::main() {
    for (Object* o : world().findAllWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

float Camera::aspect() const {
    // A screen without height counts as square, which avoids a division by zero.
    const Screen& s = gameObject().world().screen;
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

namespace {
// Half the view's height and width at depth 1 (perspective) or in world units (orthographic).
glm::vec2 halfExtent(const Camera& c) {
    // Orthographic size 5 on a 1600 x 800 screen gives (10, 5).
    float h = c.orthographic ? c.orthographicSize : std::tan(glm::radians(c.fieldOfView) * 0.5f);
    return {h * c.aspect(), h};
}
} // namespace

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = transform();
    glm::vec3 v = glm::inverse(t.rotation()) * (world - t.position());
    glm::vec2 half = halfExtent(*this);
    glm::vec2 xy(v.x, v.y);
    if (!orthographic) {
        // Points in the camera's plane project to infinity; keep the result finite.
        float z = std::abs(v.z) < 1e-6f ? std::copysign(1e-6f, v.z) : v.z;
        // Behind the camera z is negative, so x and y come out mirrored; callers must check the
        // returned depth before using them.
        xy /= z;
    }
    return {0.5f + 0.5f * xy.x / half.x, 0.5f + 0.5f * xy.y / half.y, v.z};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = worldToViewportPoint(world);
    const Screen& s = gameObject().world().screen;
    return {v.x * static_cast<float>(s.width), v.y * static_cast<float>(s.height), v.z};
}

glm::vec2 Camera::screenToViewportPoint(const glm::vec2& screen) const {
    const Screen& s = gameObject().world().screen;
    return {s.width > 0 ? screen.x / static_cast<float>(s.width) : 0.5f,
            s.height > 0 ? screen.y / static_cast<float>(s.height) : 0.5f};
}

Ray Camera::viewportPointToRay(const glm::vec2& viewport) const {
    const Transform& t = transform();
    glm::quat rot = t.rotation();
    glm::vec2 ndc = viewport * 2.0f - 1.0f;
    glm::vec2 half = halfExtent(*this);
    if (orthographic) {
        // The orthographic extent is already in world units, so the offset moves the origin and
        // the rays stay parallel.
        glm::vec3 local(ndc.x * half.x, ndc.y * half.y, nearClipPlane);
        return {t.position() + rot * local, rot * glm::vec3(0, 0, 1)};
    }
    // A point at depth 1: scaling it by the near distance puts the origin on the near plane, along
    // the ray's own direction.
    glm::vec3 local(ndc.x * half.x, ndc.y * half.y, 1);
    return {t.position() + rot * (local * nearClipPlane), glm::normalize(rot * local)};
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    return viewportPointToRay(screenToViewportPoint(screen));
}

std::vector<Camera*> Camera::drawOrder() {
    std::vector<Camera*> out;
    for (Camera* c : world().enabled<Camera>()) out.push_back(c);
    // The sort must be stable: cameras of equal depth keep their enable order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The translation applies first, then the inverse rotation.
    return glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1), -t.position());
}

glm::mat4 Camera::projectionMatrix() const {
    // The camera looks along +z; OpenGL's eye space looks along -z, hence the flip.
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    // Only the orthographic branch needs this; the perspective one derives its width from the
    // aspect ratio.
    glm::vec2 half = halfExtent(*this);
    if (orthographic) return glm::ortho(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane) * flip;
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane) * flip;
}

} // namespace engine
