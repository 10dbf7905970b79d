#pragma once
// A step that brings the phone out or puts it away and locks or unlocks its icons: when the step
// is created, appManager::lockAllButtons(lockAppButtons); before its first frame,
// appManager::phoneActive(showPhoneOnscreen). It never advances the timeline.
#include "engine/Engine.h"

class activatePhone : public engine::Behaviour {
    ENGINE_BEHAVIOUR(activatePhone)
public:
    bool showPhoneOnscreen = false;
    bool lockAppButtons = false;

    static void describe(engine::ClassBuilder<activatePhone>& c) {
        ENGINE_FIELDS(c, showPhoneOnscreen, lockAppButtons);
    }
    void awake() override;
    void start() override;
};
