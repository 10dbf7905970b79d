#pragma once
// A task step: when its step starts it makes task number `task` (counted from 1) the current
// task, shows it with the map (gameController::showCurrentTask) and in the HUD's task box, and
// puts the phone away (the open application closed, the phone off the screen). From 1 s after
// the start on, every primary press hides the task box. It never moves the timeline; another
// behaviour on the step does. A task number outside the task list shows no text.
#include "engine/Engine.h"

#include <cstdint>

class showTask : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showTask)
public:
    std::int32_t task = 0;

    static void describe(engine::ClassBuilder<showTask>& c);
    void start() override;

private:
    engine::Routine hideOnPress();
};
