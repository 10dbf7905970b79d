/*
 * Activates the referenced object from awake(); a null reference does nothing.
 */
#include "timeline/showOnStart.h"

void showOnStart::awake() {
    if (engine::Object* o = objectToShow.get()) o->setActive(true);
}
