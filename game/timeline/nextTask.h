#pragma once
// A task step that selects the next task text when its step is created: it adds 1 to
// timeLineController::currentTask and shows the current task with the map
// (gameController::showCurrentTask). At the last task it logs "No more tasks in lest" and
// changes nothing.
#include "engine/Engine.h"

class nextTask : public engine::Behaviour {
    ENGINE_BEHAVIOUR(nextTask)
public:
    void awake() override;
};
