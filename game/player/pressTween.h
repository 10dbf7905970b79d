#pragma once
// A pressable object that sends another on a trip: at start it finds the object named
// `objectToMove` (`go`; a name that no object bears is logged and the behaviour does nothing)
// and remembers its position (`startPos`); the trip's end (`endPos`) is this object's position
// raised by `offs`, or by the `targetArrowOffest` of this object's gObject when it has one.
//
// A press on this object (the primary button going down while the pointer's hitObject is this
// object) while no trip runs starts one and plays audioManager::pop. During the trip, each frame
// `go` moves by the fraction 2 × frame time of what remains towards `endPos`; once closer than
// 0.01 it is put straight back at `startPos` and the trip ends. Presses during a trip are
// ignored. When the behaviour is disabled (its step or object ends) `go` goes back to
// `startPos` and any trip ends.
#include "engine/Engine.h"

#include <glm/vec3.hpp>
#include <string>

class pressTween : public engine::Behaviour {
    ENGINE_BEHAVIOUR(pressTween)
public:
    std::string objectToMove;
    float offs = 0;
    // Run time.
    engine::ObjectRef go;
    bool tween = false;
    glm::vec3 startPos{0, 0, 0}, endPos{0, 0, 0};

    static void describe(engine::ClassBuilder<pressTween>& c) {
        ENGINE_FIELD(c, objectToMove, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELDS(c, offs);
    }
    void start() override;
    void update() override;
    void onDisable() override;
};
