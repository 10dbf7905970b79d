#pragma once
// A 2D question step: when its step starts it activates the first child of every object tagged
// "2d game" that is named `gameToShow`. A name that no such object bears shows nothing.
#include "engine/Engine.h"

#include <string>

class showQuestion : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showQuestion)
public:
    std::string gameToShow;

    static void describe(engine::ClassBuilder<showQuestion>& c) { ENGINE_FIELDS(c, gameToShow); }
    void start() override;
};
