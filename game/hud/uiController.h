#pragma once
// The HUD controller. For now it holds only the shared flag that says a HUD panel, the phone
// or a full-screen fade holds the learner's attention; the panels themselves join it with the
// HUD subsystem.
#include "engine/Engine.h"

class uiController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(uiController)
public:
    static inline bool UIopen = false;
};
