#pragma once
// A hint step: when its step is created it links the hint's help button to the help entry
// `helpLink` and shows `hintMessage` in the HUD's hint panel. It neither hides the hint nor
// moves the timeline.
#include "engine/Engine.h"

#include <string>

class showHint : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showHint)
public:
    std::string hintMessage;
    std::string helpLink;

    static void describe(engine::ClassBuilder<showHint>& c);
    void awake() override;
};
