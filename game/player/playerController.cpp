#include "player/playerController.h"

void playerController::awake() {
    if (!instance) instance = this;
    player = &gameObject();
}

void playerController::movePlayer(const glm::vec3& pos) {
    engine::Object* p = player.get();
    if (!p) return;
    p->transform().setPosition(pos);
    stopPlayer();
}

void playerController::stopPlayer() {
    if (engine::Object* p = player.get()) destination = p->transform().position();
}
