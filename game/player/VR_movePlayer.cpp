#include "player/VR_movePlayer.h"

#include "engine/World.h"

void VR_movePlayer::describe(engine::ClassBuilder<VR_movePlayer>& c) {
    ENGINE_FIELD(c, newPosition, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELD(c, lookAtObject, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, heightOffset, targetVerticalMod);
}

void VR_movePlayer::movePlayer() {
    auto& w = engine::world();
    engine::Object* player = w.find("Player");
    engine::Object* spot = w.find(newPosition);
    if (!player || !spot) return;
    player->transform().setPosition(spot->transform().position() + glm::vec3(0, heightOffset, 0));
    if (engine::Object* target = w.find(lookAtObject)) {
        glm::vec3 at = target->transform().position();
        at.y = player->transform().position().y;
        player->transform().lookAt(at);
    }
    w.log().infof("Player placed at {}", newPosition);
    OnVrRotate.invoke();
}
