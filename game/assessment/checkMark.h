#pragma once
// A step that ticks line `itemToCheckOff` of the checklist on the object named `checklistName`:
// when the step is created, or with `reveal` when it ends (the behaviour is disabled as its step
// goes). A checklist panel that a visibility step has hidden is found among the objects those
// steps registered (objectVisibility::getInvisible). A missing checklist is logged and nothing is
// ticked; a step's tick is made once.
#include "engine/Engine.h"

#include <cstdint>
#include <string>

class checkList;

class checkMark : public engine::Behaviour {
    ENGINE_BEHAVIOUR(checkMark)
public:
    // Authored.
    std::string checklistName;
    std::int32_t itemToCheckOff = 0;
    bool reveal = false;

    // Run time: the checklist found.
    engine::ObjectRef checklist;
    engine::Ref<checkList> list;

    static void describe(engine::ClassBuilder<checkMark>& c);
    void awake() override;
    void onDisable() override;

private:
    void tick();
    bool m_ticked = false;
};
