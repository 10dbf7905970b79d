#include "player/playerController.h"

#include "engine/Physics.h"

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

void playerController::isPlayerCollision(bool opt) {
    engine::Object* p = player.get();
    if (auto* capsule = p ? p->getComponent<engine::CapsuleCollider>() : nullptr) capsule->setEnabled(opt);
}
