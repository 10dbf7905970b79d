/*
 * Chooses a look target once, at creation, and leaves the turning to the character that receives
 * the message.
 */
#include "characters/NPClookAtPlayer.h"

#include "engine/Camera.h"
#include "engine/Guard.h"
#include "engine/World.h"

#include <fmt/format.h>

void NPClookAtPlayer::awake() {
    auto& w = gameObject().world();
    engine::Object* npc = w.find(NPCname);
    engine::Object* target = nullptr;
    if (!lookAtObject.empty()) {
        // A name that finds nothing leaves the target null and ends in the log below; it does not
        // fall back to the camera.
        target = w.find(lookAtObject);
    } else if (engine::Camera* cam = engine::Camera::main()) {
        target = &cam->gameObject();
    }
    if (!npc || !target) {
        engine::guardFailed(
            fmt::format("NPClookAtPlayer: no character \"{}\" or nothing to look at", NPCname),
            "name a character's root object in NPCname and an object in lookAtObject");
        return;
    }
    npc->sendMessage("setLookAtTarget", engine::ObjectRef(target));
}
