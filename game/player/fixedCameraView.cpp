/*
 * Switches between a fixed camera and the game camera in awake, then leaves a routine watching for
 * presses. An inactive step and a press both return through backToGameCamera, but only a press
 * goes on to schedule next.
 */
#include "player/fixedCameraView.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>

void fixedCameraView::awake() {
    auto& w = gameObject().world();
    const auto& views = gameController::cameraViewsList;
    // The sign is checked before the cast, since -1 would become a huge index. `cam` also stays
    // empty for an entry without an object or a camera.
    if (cameraViewID >= 0 && cameraViewID < static_cast<std::int32_t>(views.size())) {
        engine::Object* view = views[static_cast<std::size_t>(cameraViewID)].get();
        cam = view ? view->getComponent<engine::Camera>() : nullptr;
    }
    if (!cam)
        engine::guardFailed(fmt::format("fixedCameraView: camera view {} is not one of the {} camera views",
                                        cameraViewID, views.size()),
                            "list the view's camera in the level controller's cameraViews");
    if (engine::Camera* c = cam.get()) c->setEnabled(active);
    if (active) {
        appManager::phoneActive(!keepPhoneHidden);
        appManager::showApps(false);
        if (engine::Camera* c = cam.get()) {
            gameController::activeView = c;
            w.transcript().add("player", "view: " + c->gameObject().name());
        }
    } else {
        backToGameCamera();
    }
    startRoutine(watchPresses());
}

void fixedCameraView::backToGameCamera() {
    // No active view stands for the game camera, which is why its name is logged below.
    gameController::activeView = nullptr;
    appManager::phoneActive(!keepPhoneHidden);
    if (engine::Object* game = gameController::gameCamera.get())
        gameObject().world().transcript().add("player", "view: " + game->name());
}

engine::Routine fixedCameraView::watchPresses() {
    // Without this pause, the press that led to this step could end it at once.
    co_await engine::waitSeconds(1.0f);
    if (!endOnClick) co_return;
    auto& input = gameObject().world().input();
    for (;;) {
        if (input.primaryDown()) {
            backToGameCamera();
            // Presses at 1.2 s and 1.4 s schedule advances for 1.7 s and 1.9 s; the first removes
            // the step, so the second does not happen.
            invoke(&fixedCameraView::next, appManager::wipeSpeed);
        }
        // Gives control back to the engine; without it the loop would never let a frame end.
        co_await engine::nextFrame();
    }
}

void fixedCameraView::next() { timeLineController::moveNext(); }
