#pragma once
// A menu bar step: shows (`showMenuBar`, the default) or hides the HUD's menu bar when its step
// starts. The menu bar stays so after the step.
#include "engine/Engine.h"

class showMenubar : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showMenubar)
public:
    bool showMenuBar = true;

    static void describe(engine::ClassBuilder<showMenubar>& c) { ENGINE_FIELDS(c, showMenuBar); }
    void start() override;
};
