/*
 * Advances the shared task index unless it is at the end.
 */
#include "timeline/nextTask.h"

#include "engine/World.h"
#include "flow/gameController.h"
#include "timeline/timeLineController.h"

void nextTask::awake() {
    // The signed cast makes an empty list give -1 instead of wrapping; with three tasks the last
    // index is 2.
    const auto last = static_cast<std::int32_t>(timeLineController::taskList.size()) - 1;
    if (timeLineController::currentTask >= last) {
        engine::log().info("No more tasks in lest");
        return;
    }
    ++timeLineController::currentTask;
    gameController::showCurrentTask = true;
}
