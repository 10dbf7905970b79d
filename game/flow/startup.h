#pragma once
// The common entry to the menu: one second after it starts it removes the persistent audio
// manager and loads "menu".
#include "engine/Engine.h"

class startup : public engine::Behaviour {
    ENGINE_BEHAVIOUR(startup)
public:
    void start() override { invoke(&startup::startMenu, 1.0f); }
    // Destroys the object "AudioManager" (if any) and loads "menu", replacing this scene.
    void startMenu();
};
