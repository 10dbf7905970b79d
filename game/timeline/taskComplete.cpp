/*
 * start() hands over to complete(), a routine that reads the shared task index once and splits its
 * work into two moments one second apart.
 */
#include "timeline/taskComplete.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void taskComplete::describe(engine::ClassBuilder<taskComplete>& c) {
    ENGINE_FIELDS(c, taskHasAnAlert, applicationAlertId, moveNext);
}

void taskComplete::start() { startRoutine(complete()); }

engine::Routine taskComplete::complete() {
    const auto& tasks = timeLineController::taskList;
    const auto current = timeLineController::currentTask;
    // The index counts from 0, so a list of 3 texts accepts 0 to 2; the -1 that showTask stores
    // for task 0 goes to the warning.
    if (current >= 0 && current < static_cast<std::int32_t>(tasks.size()))
        uiController::showTask(tasks[static_cast<std::size_t>(current)]);
    else
        engine::log().warningf("taskComplete: there is no task {} to show", current);
    co_await engine::waitSeconds(1.0f);
    uiController::flashTask();
    audioManager::task();
    if (taskHasAnAlert) appManager::clearAlert(applicationAlertId);
    gameController::showCurrentTask = false;
    // The next step is created inside this call, so the flag is cleared first; otherwise that
    // step's awake() would still find it set.
    if (moveNext) timeLineController::moveNext();
}
