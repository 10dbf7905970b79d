#include "player/VR_movePlayer.h"

ENGINE_REGISTER(VR_movePlayer)

namespace {
engine::StaticReset reset([] { VR_movePlayer::OnVrRotate.clear(); });
} // namespace

void VR_movePlayer::describe(engine::ClassBuilder<VR_movePlayer>& c) {
    c.field("newPosition", &VR_movePlayer::newPosition, {.meaning = engine::FieldMeaning::ObjectName})
        .field("lookAtObject", &VR_movePlayer::lookAtObject, {.meaning = engine::FieldMeaning::ObjectName})
        .field("heightOffset", &VR_movePlayer::heightOffset)
        .field("targetVerticalMod", &VR_movePlayer::targetVerticalMod);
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
