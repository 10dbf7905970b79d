#pragma once
// A fallback camera: each frame, when more than one camera is in use in the world (enabled, on
// an active object; this one included), it destroys its own object, so a scene that brings its
// own camera replaces it.
#include "engine/Engine.h"

class removeCameras : public engine::Behaviour {
    ENGINE_BEHAVIOUR(removeCameras)
public:
    void update() override;
};
