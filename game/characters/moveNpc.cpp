/*
 * start() resolves the authored names to objects, then drives the character by messages alone:
 * look target, move, and the request to advance. A missing character or destination returns before
 * a message is sent, while a missing look target drops only its own message.
 */
#include "characters/moveNpc.h"

#include "engine/Guard.h"
#include "engine/World.h"

#include <fmt/format.h>

void moveNpc::start() {
    auto& w = gameObject().world();
    engine::Object* npc = w.find(npcName);
    if (!npc) {
        engine::guardFailed(fmt::format("moveNpc: no character \"{}\" to move", npcName),
                            "name a character's root object in npcName");
        return;
    }
    glm::vec3 destination{0, 0, 0};
    std::string place = "the origin";
    if (!nameOfDestionationObject.empty()) {
        engine::Object* target = w.find(nameOfDestionationObject);
        if (!target) {
            engine::guardFailed(
                fmt::format("moveNpc: no object \"{}\" for {} to move to", nameOfDestionationObject, npcName),
                "name an object of the level in nameOfDestionationObject");
            return;
        }
        // The position is copied once, so a destination object that moves later is not followed.
        destination = target->transform().position();
        place = nameOfDestionationObject;
        w.log().info(npcName + " moving to: " + nameOfDestionationObject);
    }
    if (!objectTolookAtWhenMoved.empty()) {
        if (engine::Object* look = w.find(objectTolookAtWhenMoved))
            npc->sendMessage("lookAt", engine::ObjectRef(look));
        else
            engine::guardFailed(
                fmt::format("moveNpc: no object \"{}\" for {} to look at", objectTolookAtWhenMoved, npcName),
                "name an object of the level in objectTolookAtWhenMoved");
    }
    if (pathfind) {
        // The comparison is exact and guards only the transcript line: a character already
        // standing there is still sent its destination, so that what follows an arrival can
        // happen.
        if (npc->transform().position() != destination)
            w.transcript().add("npc", npcName + " walks to: " + place);
        npc->sendMessage("setNPCdestination", destination);
    } else {
        npc->sendMessage("moveNPC", destination);
    }
    // Sent last, when the character already has its new destination.
    if (moveToNextSceneWhenDone) npc->sendMessage("moveOnDestination");
}
