/*
 * start() opens the plot box, update() polls for a release and next() moves the timeline.
 */
#include "timeline/showPlotMessage.h"

#include "engine/World.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "timeline/timeLineController.h"

void showPlotMessage::describe(engine::ClassBuilder<showPlotMessage>& c) { ENGINE_FIELDS(c, plotMessage); }

void showPlotMessage::start() { uiController::showPlot(plotMessage); }

void showPlotMessage::update() {
    // A button already held when the step starts counts as soon as it is let go.
    if (!gameObject().world().input().primaryUp()) return;
    uiController::hidePlot();
    invoke(&showPlotMessage::next, 3 * appManager::wipeSpeed);
}

void showPlotMessage::next() { timeLineController::moveNext(); }
