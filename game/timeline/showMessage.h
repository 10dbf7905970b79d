#pragma once
// A message step: shows `message` in the HUD's message box when the step starts. A primary
// press hides the box at once and moves the timeline on one slide (appManager::wipeSpeed, 0.5 s)
// later; every press schedules a move, the first moves the timeline and the step's removal
// drops the rest.
#include "engine/Engine.h"

#include <string>

class showMessage : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showMessage)
public:
    std::string message;

    static void describe(engine::ClassBuilder<showMessage>& c);
    void start() override;
    void update() override;
    void next();
};
