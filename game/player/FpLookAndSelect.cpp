/*
 * Hands the view to a first-person camera, then hides the step's first child whether or not a
 * camera was set.
 */
#include "player/FpLookAndSelect.h"

#include "engine/World.h"
#include "flow/gameController.h"

void FpLookAndSelect::start() {
    if (engine::Camera* cam = firstpersonCamera.get()) {
        cam->gameObject().setActive(true);
        gameController::activeView = cam;
        cam->setEnabled(true);
        gameObject().world().transcript().add("player", "view: " + cam->gameObject().name());
    }
    // A step without children is left alone.
    if (engine::Object* first = gameObject().child(0)) first->setActive(false);
}
