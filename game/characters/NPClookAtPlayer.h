#pragma once
// A look step: when its step object is created it tells the character named `NPCname` to face
// the object named `lookAtObject`, or the player's view (the main camera's object) when that
// name is empty ("setLookAtTarget"). A character or object that no object bears is logged and
// skipped.
#include "engine/Engine.h"

#include <string>

class NPClookAtPlayer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(NPClookAtPlayer)
public:
    std::string NPCname;
    std::string lookAtObject;

    static void describe(engine::ClassBuilder<NPClookAtPlayer>& c) {
        ENGINE_FIELD(c, NPCname, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELD(c, lookAtObject, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void awake() override;
};
