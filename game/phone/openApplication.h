#pragma once
// A step that opens one application of the phone and ends when the learner presses the phone's
// home button (or, with `waitForClick`, on any press of the primary button).
//
// Before its first frame: with `closeApplication` it only closes the current application
// (appManager::closeApp) and does nothing more. Otherwise it listens to appManager::homePress,
// copies its `lockHomeButton` to the phone's, and waits frame by frame until the home screen
// can be seen (appManager::isHomeVisible); then, unless `applicationID` is already the current
// application (nothing opens), it closes the current one, waits wipeSpeed, opens
// `applicationID` and waits wipeSpeed more.
//
// A home press (even while the home button is locked) ends its listening, closes the current
// application and moves the timeline on wipeSpeed (0.5 s) later. The listening ends with the
// step's object too.
#include "engine/Engine.h"

#include <cstdint>

class openApplication : public engine::Behaviour {
    ENGINE_BEHAVIOUR(openApplication)
public:
    std::int32_t applicationID = 0;
    bool waitForClick = false;
    bool lockHomeButton = false;
    bool closeApplication = false;

    static void describe(engine::ClassBuilder<openApplication>& c) {
        ENGINE_FIELDS(c, applicationID, waitForClick, lockHomeButton, closeApplication);
    }
    void start() override;
    void update() override;
    void onDestroy() override;

    // The homePress handler.
    void homeButton();

private:
    engine::Routine showApp(std::int32_t app);
    engine::Routine close();
};
