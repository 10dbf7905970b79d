/*
 * Accumulates one-finger drags into two counters and rewrites the object's local angles from them.
 */
#include "player/mouseLook.h"

#include "engine/World.h"

#include <algorithm>
#include <cmath>

void mouseLook::lateUpdate() {
    auto& w = gameObject().world();
    const auto& touches = w.input().touches();
    if (touches.size() == 1 && touches.front().moved()) {
        const glm::vec2 d = touches.front().deltaPosition;
        const float dt = w.clock().smoothDeltaTime();
        xRotCounter += d.x * mobileMod * xMoveThreshold * dt;
        yRotCounter += d.y * mobileMod * yMoveThreshold * dt;
    }
    // Clamping the counter itself stores no excess: after a long drag past 45, dragging back turns
    // the view at once.
    yRotCounter = std::clamp(yRotCounter, yMinLimit, yMaxLimit);
    xRotCounter = std::fmod(xRotCounter, 360.0f);
    transform().setLocalEulerAngles({12 - yRotCounter, xRotCounter, 0});
}
