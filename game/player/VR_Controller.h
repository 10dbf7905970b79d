#pragma once
// The pointer controller. Partial: for now it only publishes its `helper` object as the
// scratch transform `transformer` when created; pointing, highlights and the VR prompt join it
// with the player subsystem.
#include "engine/Engine.h"

class VR_Controller : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_Controller)
public:
    engine::ObjectRef helper; // published as `transformer`

    static inline engine::ObjectRef transformer;
    static inline engine::Ref<VR_Controller> instance;

    static void describe(engine::ClassBuilder<VR_Controller>& c);
    void awake() override;
};
