#pragma once
// A step that starts a multiple-selection game placed in the world at once: when the step is
// created it finds the object named `gameToStart`, activates its first child and sends it
// "instantStart" with false (the game keeps the game camera). A missing game is logged.
#include "engine/Engine.h"

#include <string>

class startAnObjectGame : public engine::Behaviour {
    ENGINE_BEHAVIOUR(startAnObjectGame)
public:
    std::string gameToStart;

    static void describe(engine::ClassBuilder<startAnObjectGame>& c) {
        ENGINE_FIELD(c, gameToStart, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void awake() override;
};
