/*
 * Reads the camera anew each frame, so a moving or replaced camera is followed.
 */
#include "characters/pointAtCamera.h"

#include "flow/gameController.h"

void pointAtCamera::update() {
    if (engine::Object* cam = gameController::gameCamera.get())
        transform().lookAt(cam->transform().position());
}
