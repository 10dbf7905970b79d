#pragma once
// Touch look on the phone camera: each frame after all other updates (lateUpdate), when exactly
// one finger touches the screen and it moved in this frame, its delta (pixels) × `mobileMod` ×
// the threshold × the smoothed frame time is added to the counters (x to `xRotCounter`, y to
// `yRotCounter`); `yRotCounter` is kept within [`yMinLimit`, `yMaxLimit`] and `xRotCounter` is
// reduced to the remainder of its division by 360 (keeping its sign). The object's local angles
// are then pitch 12 − `yRotCounter`, yaw `xRotCounter`, roll 0 (every frame, touched or not).
//
// With the defaults the pitch stays between −33 (dragging up looks up) and 57 degrees, and at a
// steady 60 frames per second a drag of 100 pixels turns the view by about 16.7 degrees. Two or
// more fingers turn nothing.
#include "engine/Engine.h"

class mouseLook : public engine::Behaviour {
    ENGINE_BEHAVIOUR(mouseLook)
public:
    float xMoveThreshold = 1000;
    float yMoveThreshold = 1000;
    float mobileMod = 0.01f;
    float yMaxLimit = 45;
    float yMinLimit = -45;
    float xRotCounter = 0;
    float yRotCounter = 0;

    static void describe(engine::ClassBuilder<mouseLook>& c) {
        ENGINE_FIELDS(c, xMoveThreshold, yMoveThreshold, mobileMod, yMaxLimit, yMinLimit, xRotCounter,
                      yRotCounter);
    }
    void lateUpdate() override;
};
