#pragma once
// A panel that keeps facing the view: each frame after all other updates (lateUpdate) it turns
// to look at the main camera's horizontal position taken at the panel's own height, then turns
// in its own frame by 10 degrees about its horizontal axis and 180 degrees about its vertical
// axis (so its face, not its back, is towards the camera, tilted back a little). Nothing
// without a main camera.
#include "engine/Engine.h"

class cameraAlign : public engine::Behaviour {
    ENGINE_BEHAVIOUR(cameraAlign)
public:
    void lateUpdate() override;
};
