/*
 * awake() opens the viewer and starts waiting(), which polls input once a frame; the accepted
 * press runs next(), whose timer leads to end() and the timeline move.
 */
#include "timeline/showDocument.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "hud/documentController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void showDocument::describe(engine::ClassBuilder<showDocument>& c) { ENGINE_FIELDS(c, documentImage); }

void showDocument::awake() {
    // The picture travels through a static field, so it is set before the viewer is opened.
    documentController::documentImage = documentImage;
    uiController::showDocument();
    audioManager::slide();
    startRoutine(waiting());
}

engine::Routine showDocument::waiting() {
    auto& input = gameObject().world().input();
    co_await engine::waitSeconds(1.5f);
    for (;;) {
        // The loop goes on after the dismissal, so `finished` keeps a later press from scheduling
        // a second move.
        if (input.primaryDown() && !finished) {
            audioManager::pop();
            next();
        }
        co_await engine::nextFrame();
    }
}

void showDocument::next() {
    uiController::hideDocument();
    audioManager::slide();
    invoke(&showDocument::end, 2 * appManager::wipeSpeed);
    finished = true;
}

void showDocument::end() { timeLineController::moveNext(); }
