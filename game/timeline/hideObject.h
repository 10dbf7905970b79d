#pragma once
// Deactivates the object it sits on when `hide` is called (by the named message "hide" from an
// animation event or a control).
#include "engine/Engine.h"

class hideObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(hideObject)
public:
    static void describe(engine::ClassBuilder<hideObject>& c) { ENGINE_MESSAGES(c, hide); }
    void hide() { gameObject().setActive(false); }
};
