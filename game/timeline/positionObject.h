#pragma once
// A world-state step that moves the active object named `objectToPosition` to the world
// position `newPosition` when the step starts (a missing object is logged and nothing moves).
#include "engine/Engine.h"

#include <glm/vec3.hpp>
#include <string>

class positionObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(positionObject)
public:
    std::string objectToPosition;
    glm::vec3 newPosition{0, 0, 0};

    static void describe(engine::ClassBuilder<positionObject>& c) {
        ENGINE_FIELD(c, objectToPosition, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELDS(c, newPosition);
    }
    void start() override;
};
