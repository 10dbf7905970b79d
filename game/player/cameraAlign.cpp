/*
 * Turns its object towards the main camera, then applies two fixed turns.
 */
#include "player/cameraAlign.h"

#include "engine/Camera.h"

void cameraAlign::lateUpdate() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    glm::vec3 at = cam->transform().position();
    // Keeps the look direction level, so the camera's height does not change the tilt.
    at.y = transform().position().y;
    transform().lookAt(at);
    transform().rotate({1, 0, 0}, 10);
    transform().rotate({0, 1, 0}, 180);
}
