#pragma once
// An advance trigger that waits `waitFor` seconds, holding the HUD's attention flag, and then
// moves the timeline on.
#include "engine/Engine.h"

class hangonForSeconds : public engine::Behaviour {
    ENGINE_BEHAVIOUR(hangonForSeconds)
public:
    float waitFor = 0;

    static void describe(engine::ClassBuilder<hangonForSeconds>& c) { ENGINE_FIELDS(c, waitFor); }
    void start() override;
    void endWait();
};
