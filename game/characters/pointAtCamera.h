#pragma once
// Keeps its object facing the game camera: each frame its forward axis (+Z) is turned towards
// the camera's position. Without a game camera it stays as it is.
#include "engine/Engine.h"

class pointAtCamera : public engine::Behaviour {
    ENGINE_BEHAVIOUR(pointAtCamera)
public:
    void update() override;
};
