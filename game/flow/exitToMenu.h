#pragma once
#include "engine/Engine.h"
#include "engine/World.h"

// Goes back to "startup" at once when it starts.
class exitToMenu : public engine::Behaviour {
    ENGINE_BEHAVIOUR(exitToMenu)
public:
    void start() override { gameObject().world().loadScene("startup"); }
};
