#pragma once
// A following camera: each frame after all other updates (lateUpdate) it moves its object from
// where it is towards `target`'s position + `offset` by the fraction `speed` × frame time
// (clamped to 1), gives it `target`'s rotation and then turns it to look at `target`'s
// position. Nothing without a target.
#include "engine/Engine.h"

#include <glm/vec3.hpp>

class cameraController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(cameraController)
public:
    engine::ObjectRef target;
    float speed = 0;
    glm::vec3 offset{0, 0, 0};

    static void describe(engine::ClassBuilder<cameraController>& c) {
        ENGINE_FIELDS(c, target, speed, offset);
    }
    void lateUpdate() override;
};
