#pragma once
// A plot step: shows `plotMessage` in the HUD's plot box when the step starts. A release of the
// primary button (not the press) hides the box at once and moves the timeline on three slides
// (3 × appManager::wipeSpeed, 1.5 s) later; every release schedules a move, the first moves the
// timeline and the step's removal drops the rest.
#include "engine/Engine.h"

#include <string>

class showPlotMessage : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showPlotMessage)
public:
    std::string plotMessage;

    static void describe(engine::ClassBuilder<showPlotMessage>& c);
    void start() override;
    void update() override;
    void next();
};
