#include "characters/moveNpc.h"

#include <fmt/format.h>

void moveNpc::start() {
    auto& w = gameObject().world();
    engine::Object* npc = w.find(npcName);
    if (!npc) {
        w.log().warningf("moveNpc: no character \"{}\" to move", npcName);
        return;
    }
    glm::vec3 destination{0, 0, 0};
    std::string place = "the origin";
    if (!nameOfDestionationObject.empty()) {
        engine::Object* target = w.find(nameOfDestionationObject);
        if (!target) {
            w.log().warningf("moveNpc: no object \"{}\" for {} to move to", nameOfDestionationObject,
                             npcName);
            return;
        }
        destination = target->transform().position();
        place = nameOfDestionationObject;
        w.log().info(npcName + " moving to: " + nameOfDestionationObject);
    }
    if (!objectTolookAtWhenMoved.empty()) {
        if (engine::Object* look = w.find(objectTolookAtWhenMoved))
            npc->sendMessage("lookAt", engine::ObjectRef(look));
        else
            w.log().warningf("moveNpc: no object \"{}\" for {} to look at", objectTolookAtWhenMoved, npcName);
    }
    if (pathfind) {
        if (npc->transform().position() != destination)
            w.transcript().add("npc", npcName + " walks to: " + place);
        npc->sendMessage("setNPCdestination", destination);
    } else {
        npc->sendMessage("moveNPC", destination);
    }
    if (moveToNextSceneWhenDone) npc->sendMessage("moveOnDestination");
}
