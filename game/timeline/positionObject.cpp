/*
 * One lookup by name in start() decides between setting the world position and logging a warning.
 */
#include "timeline/positionObject.h"

#include "engine/World.h"

void positionObject::start() {
    auto& w = gameObject().world();
    if (engine::Object* target = w.find(objectToPosition))
        target->transform().setPosition(newPosition);
    else
        w.log().warning("positionObject: no active object named \"" + objectToPosition + "\"");
}
