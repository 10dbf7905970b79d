#pragma once
// Deactivates the parent of the object it sits on when `hide` is called (by the named message
// "hide" from an animation event or a control); on a root object it does nothing.
#include "engine/Engine.h"

class hideParent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(hideParent)
public:
    static void describe(engine::ClassBuilder<hideParent>& c) { ENGINE_MESSAGES(c, hide); }
    void hide() {
        if (engine::Object* p = gameObject().parent()) p->setActive(false);
    }
};
