#pragma once
// Destroys the object it sits on (at the end of the frame) when `destroy` is called (by the
// named message "destroy" from an animation event or a control).
#include "engine/Engine.h"

class destroyObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(destroyObject)
public:
    static void describe(engine::ClassBuilder<destroyObject>& c) { ENGINE_MESSAGES(c, destroy); }
    void destroy() { gameObject().destroy(); }
};
