#pragma once
// A fade step: `delay` seconds after its step starts it starts, in this order and each only if
// set, the screen fader's fade from black (`fadeOutFromBlack`), its fade to black (`fadeIn`) and
// its fade to clear (`fadeOut`). It does not move the timeline.
#include "engine/Engine.h"

class showFader : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showFader)
public:
    bool fadeOutFromBlack = false;
    bool fadeIn = false;
    bool fadeOut = false;
    float delay = 0;

    static void describe(engine::ClassBuilder<showFader>& c);
    void start() override;
    void fade();
};
