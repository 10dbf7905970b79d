/*
 * Lifts the player once, relative to its current height, so several such steps add up.
 */
#include "player/VR_viewHeight.h"

#include "player/playerController.h"

void VR_viewHeight::start() {
    if (engine::Object* p = playerController::player.get()) p->transform().translate({0, viewHeight, 0});
}
