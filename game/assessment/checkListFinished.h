#pragma once
// A step that asks the checklist on the object named `checklistName` to finish: when the step is
// created it sends that object "checkDone" (the list finishes only if it is complete). A missing
// checklist object is logged.
#include "engine/Engine.h"

#include <string>

class checkListFinished : public engine::Behaviour {
    ENGINE_BEHAVIOUR(checkListFinished)
public:
    std::string checklistName;

    static void describe(engine::ClassBuilder<checkListFinished>& c) {
        ENGINE_FIELD(c, checklistName, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void awake() override;
};
