#pragma once
// The screen fader. For now only the level-start call exists, and it logs; the fades
// themselves join it with the HUD subsystem.
#include "engine/Engine.h"

class screenFader : public engine::Behaviour {
    ENGINE_BEHAVIOUR(screenFader)
public:
    static void fromBlackScreen();
};
