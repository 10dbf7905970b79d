/*
 * Starts one connectivity check and, when its finished event arrives, turns the status into a text
 * and the flag dataControl::noConnection. Loading "startup" follows whatever the verdict.
 */
#include "flow/init.h"

#include "engine/Reachability.h"
#include "engine/World.h"
#include "results/dataControl.h"

void init::awake() {
    auto& checker = *gameObject().world().service<engine::Reachability>();
    checker.setCheckInterval(10);
    checker.setTimeout(11);
    checker.setDebug(true);
    checker.setMethod(engine::Reachability::Method::Http204);
    // Subscribed before the check starts, so a result that comes at once is not missed.
    checker.checkFinished.subscribe(this, &init::OnNetCheckFinished);
    checker.startCheck();
}

void init::onDisable() {
    if (auto* checker = gameObject().world().service<engine::Reachability>())
        checker->checkFinished.unsubscribe(this, &init::OnNetCheckFinished);
}

void init::OnNetCheckFinished() {
    switch (gameObject().world().service<engine::Reachability>()->status()) {
    case engine::NetStatus::PendingCheck:
        state = "PENDING";
        break;
    case engine::NetStatus::NoConnection:
        state = "OFFLINE";
        break;
    case engine::NetStatus::Restricted:
        state = "RESRTICTED";
        break;
    case engine::NetStatus::Connected:
        state = "CONNECTED";
        break;
    }
    // Anything but "CONNECTED" counts as offline, a pending or restricted check included.
    dataControl::noConnection = state != "CONNECTED";
    startRoutine(LoadYourAsyncScene("startup"));
}

// The scene name is taken by value, so the routine owns its copy while suspended.
engine::Routine init::LoadYourAsyncScene(std::string scene) {
    auto operation = gameObject().world().loadSceneAsync(scene);
    while (!operation->isDone) co_await engine::nextFrame();
}
