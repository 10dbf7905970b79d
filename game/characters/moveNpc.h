#pragma once
// A character move step: when its step starts it sends the character named `npcName` (its
// NPCmove) to the object named `nameOfDestionationObject`, or to the world origin when that name
// is empty: a walk ("setNPCdestination") with `pathfind`, else a jump ("moveNPC"). A given
// name is logged as "NPC moving to: PLACE"; a walk is written on the transcript's "npc" channel
// as "NPC walks to: PLACE". With `objectTolookAtWhenMoved` that object first becomes the
// character's look target ("lookAt"); with `moveToNextSceneWhenDone` the character advances the
// timeline once it has arrived and stopped speaking ("moveOnDestination"). The step itself never
// advances the timeline. A character, destination or look target that no object bears is
// logged and skipped (a missing character or destination: no move at all).
#include "engine/Engine.h"

#include <string>

class moveNpc : public engine::Behaviour {
    ENGINE_BEHAVIOUR(moveNpc)
public:
    std::string npcName;
    std::string nameOfDestionationObject;
    bool moveToNextSceneWhenDone = false;
    bool pathfind = false;
    std::string objectTolookAtWhenMoved;

    static void describe(engine::ClassBuilder<moveNpc>& c) {
        ENGINE_FIELD(c, npcName, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELD(c, nameOfDestionationObject, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELDS(c, moveToNextSceneWhenDone, pathfind);
        ENGINE_FIELD(c, objectTolookAtWhenMoved, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void start() override;
};
