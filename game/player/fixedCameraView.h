#pragma once
// A fixed camera view step: when its step object is created it switches the camera of entry
// `cameraViewID` of gameController::cameraViewsList (the level controller's authored
// `cameraViews`) on or off as `active` says.
//
// With `active`: the phone comes out unless `keepPhoneHidden` (appManager::phoneActive(!keepPhoneHidden)),
// its application icons are hidden (appManager::showApps(false)) and the camera becomes
// gameController::activeView; the transcript's "player" channel gets "view: CAMERA". Without:
// activeView is cleared ("view: GAME CAMERA", the game camera's name) and the phone comes out
// unless `keepPhoneHidden`.
//
// With `endOnClick`, from one second after creation on, each press (the primary button going
// down) clears activeView, brings the phone out unless `keepPhoneHidden`, and advances the
// timeline appManager::wipeSpeed (0.5 s) later; the first advance removes the step and with it
// the rest. Presses in the first second are ignored. An index outside the list is logged and
// changes no camera; the rest of the step happens all the same.
#include "engine/Camera.h"
#include "engine/Engine.h"

#include <cstdint>

class fixedCameraView : public engine::Behaviour {
    ENGINE_BEHAVIOUR(fixedCameraView)
public:
    std::int32_t cameraViewID = 0;
    bool active = true;
    bool keepPhoneHidden = false;
    bool endOnClick = false;
    engine::Ref<engine::Camera> cam; // run time

    static void describe(engine::ClassBuilder<fixedCameraView>& c) {
        ENGINE_FIELDS(c, cameraViewID, active, keepPhoneHidden, endOnClick);
    }
    void awake() override;
    void next();

private:
    engine::Routine watchPresses();
    void backToGameCamera();
};
