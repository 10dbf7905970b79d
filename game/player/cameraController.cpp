/*
 * Trails a target smoothly while looking straight at it.
 */
#include "player/cameraController.h"

#include "engine/World.h"

#include <algorithm>

void cameraController::lateUpdate() {
    engine::Object* t = target.get();
    if (!t) return;
    engine::Transform& me = transform();
    const glm::vec3 goal = t->transform().position() + offset;
    // At speed 5 and a frame of 0.02 s it covers 0.1 of the remaining distance. The clamp keeps a
    // long frame from overshooting.
    const float f = std::clamp(speed * gameObject().world().clock().deltaTime(), 0.0f, 1.0f);
    me.setPosition(me.position() + (goal - me.position()) * f);
    me.setRotation(t->transform().rotation());
    me.lookAt(t->transform().position());
}
