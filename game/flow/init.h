#pragma once
// The connectivity check of the first scene: asks the reachability checker once per run
// whether the device is online, records the verdict and loads "startup".
#include "engine/Engine.h"

class init : public engine::Behaviour {
    ENGINE_BEHAVIOUR(init)
public:
    // The last verdict: "PENDING", "OFFLINE", "RESRTICTED" or "CONNECTED"; empty before one.
    std::string state;

    static void describe(engine::ClassBuilder<init>& c) { ENGINE_FIELDS(c, state); }
    void awake() override;
    void onDisable() override;
    void OnNetCheckFinished();

private:
    engine::Routine LoadYourAsyncScene(std::string scene);
};
