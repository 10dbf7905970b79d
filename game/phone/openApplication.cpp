/*
 * Opens or closes a phone application as one step of the timeline. A closing step ends at once; an
 * opening step listens for the home button, sets its lock and swaps applications when the phone is
 * ready. The timeline moves on after a home press or, with waitForClick, on a click.
 */
#include "phone/openApplication.h"

#include "engine/World.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void openApplication::start() {
    if (closeApplication) {
        appManager::closeApp();
        return;
    }
    appManager::homePress.subscribe(this, &openApplication::homeButton);
    appManager::lockHomeButton = lockHomeButton;
    startRoutine(showApp(applicationID));
}

engine::Routine openApplication::showApp(std::int32_t app) {
    co_await engine::waitUntil([] { return appManager::isHomeVisible(); });
    // The wanted application is already open, so it is not closed and reopened.
    if (applicationID == appManager::currentAppID) co_return;
    appManager::closeApp();
    // Gives the closing wipe its time before the next application opens.
    co_await engine::waitSeconds(appManager::wipeSpeed);
    appManager::openApp(app);
    co_await engine::waitSeconds(appManager::wipeSpeed);
}

void openApplication::update() {
    if (waitForClick && gameObject().world().input().primaryDown()) timeLineController::moveNext();
}

void openApplication::homeButton() {
    // Removed first, so a second press during the wipe cannot move the timeline on twice.
    appManager::homePress.unsubscribe(this, &openApplication::homeButton);
    appManager::closeApp();
    startRoutine(close());
}

engine::Routine openApplication::close() {
    co_await engine::waitSeconds(appManager::wipeSpeed);
    timeLineController::moveNext();
}

// Covers a step that ends without a home press.
void openApplication::onDestroy() { appManager::homePress.unsubscribe(this, &openApplication::homeButton); }
