#pragma once
// A flash step: flashes the HUD's effect panel when its step starts.
#include "engine/Engine.h"

class specialEffect : public engine::Behaviour {
    ENGINE_BEHAVIOUR(specialEffect)
public:
    void start() override;
};
