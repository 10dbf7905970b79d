#pragma once
// The level's speech controller. When it starts, the first one records itself as `instance`,
// and it closes the phone's open application so that the level begins with no app showing.
#include "engine/Engine.h"

class speechController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(speechController)
public:
    static inline engine::Ref<speechController> instance;
    ENGINE_RESET(instance);

    void start() override;
};
