#pragma once
// A step that starts the multiple-selection game on the object named `gameToStart`: when the
// step is created it sends that object "startGame". A missing game is logged.
#include "engine/Engine.h"

#include <string>

class startMultipleSelection : public engine::Behaviour {
    ENGINE_BEHAVIOUR(startMultipleSelection)
public:
    std::string gameToStart;

    static void describe(engine::ClassBuilder<startMultipleSelection>& c) {
        ENGINE_FIELD(c, gameToStart, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void awake() override;
};
