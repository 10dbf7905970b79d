/*
 * Destroys its own object once a second enabled camera is counted; the count stops there.
 */
#include "player/removeCameras.h"

#include "engine/Camera.h"
#include "engine/World.h"

void removeCameras::update() {
    int inUse = 0;
    for (engine::Camera* c : gameObject().world().enabled<engine::Camera>()) {
        (void)c;
        if (++inUse > 1) {
            gameObject().destroy();
            return;
        }
    }
}
