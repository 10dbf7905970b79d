/*
 * start() publishes the task through static fields that outlast the step, then leaves
 * hideOnPress() polling input once a frame.
 */
#include "timeline/showTask.h"

#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void showTask::describe(engine::ClassBuilder<showTask>& c) { ENGINE_FIELDS(c, task); }

void showTask::start() {
    // The authored number counts from 1 and the shared index from 0, so task 3 is stored as 2.
    // This comes before the range check, so task 0 leaves -1 in the index.
    timeLineController::currentTask = task - 1;
    gameController::showCurrentTask = true;
    const auto& tasks = timeLineController::taskList;
    if (task >= 1 && task <= static_cast<std::int32_t>(tasks.size()))
        uiController::showTask(tasks[static_cast<std::size_t>(task - 1)]);
    else
        engine::log().warningf("showTask: there is no task {} among the {} task texts", task, tasks.size());
    appManager::closeApp();
    appManager::phoneActive(false);
    startRoutine(hideOnPress());
}

engine::Routine showTask::hideOnPress() {
    auto& input = gameObject().world().input();
    co_await engine::waitSeconds(1.0f);
    for (;;) {
        if (input.primaryDown()) uiController::hideTask();
        co_await engine::nextFrame();
    }
}
