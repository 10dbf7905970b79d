/*
 * Raises uiController::UIopen for the length of the wait and clears it before moving the timeline.
 */
#include "timeline/hangonForSeconds.h"

#include "hud/uiController.h"
#include "timeline/timeLineController.h"

void hangonForSeconds::start() {
    invoke(&hangonForSeconds::endWait, waitFor);
    uiController::UIopen = true;
}

void hangonForSeconds::endWait() {
    uiController::UIopen = false;
    timeLineController::moveNext();
}
