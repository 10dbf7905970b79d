#pragma once
// Destroys the parent of the object it sits on, with all its children (at the end of the
// frame), when `destroy` is called (by the named message "destroy" from an animation event or
// a control); on a root object it does nothing.
#include "engine/Engine.h"

class destroyParent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(destroyParent)
public:
    static void describe(engine::ClassBuilder<destroyParent>& c) { ENGINE_MESSAGES(c, destroy); }
    void destroy() {
        if (engine::Object* p = gameObject().parent()) p->destroy();
    }
};
