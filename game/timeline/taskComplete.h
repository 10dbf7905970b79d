#pragma once
// A task trigger that announces the current task as done: when its step starts it shows the
// current task text on the HUD, and 1 s later flashes the task box with the "task" sound, clears
// the phone badge `applicationAlertId` when `taskHasAnAlert` is set, stops showing the current
// task with the map (gameController::showCurrentTask) and, with `moveNext`, moves the timeline
// on. A current task outside the task list shows no text; the rest happens all the same.
#include "engine/Engine.h"

#include <cstdint>

class taskComplete : public engine::Behaviour {
    ENGINE_BEHAVIOUR(taskComplete)
public:
    bool taskHasAnAlert = false;
    std::int32_t applicationAlertId = 0;
    bool moveNext = false;

    static void describe(engine::ClassBuilder<taskComplete>& c);
    void start() override;

private:
    engine::Routine complete();
};
