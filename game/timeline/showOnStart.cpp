#include "timeline/showOnStart.h"

ENGINE_REGISTER(showOnStart)

void showOnStart::awake() {
    if (engine::Object* o = objectToShow.get()) o->setActive(true);
}
