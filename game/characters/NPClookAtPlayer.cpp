#include "characters/NPClookAtPlayer.h"

#include "engine/Camera.h"

void NPClookAtPlayer::awake() {
    auto& w = gameObject().world();
    engine::Object* npc = w.find(NPCname);
    engine::Object* target = nullptr;
    if (!lookAtObject.empty()) {
        target = w.find(lookAtObject);
    } else if (engine::Camera* cam = engine::Camera::main()) {
        target = &cam->gameObject();
    }
    if (!npc || !target) {
        w.log().warningf("NPClookAtPlayer: no character \"{}\" or nothing to look at", NPCname);
        return;
    }
    npc->sendMessage("setLookAtTarget", engine::ObjectRef(target));
}
