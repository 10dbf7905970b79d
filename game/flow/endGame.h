#pragma once
#include "engine/Engine.h"

// Ends the scored game when it starts (it does not move the timeline).
class endGame : public engine::Behaviour {
    ENGINE_BEHAVIOUR(endGame)
public:
    void start() override;
};
