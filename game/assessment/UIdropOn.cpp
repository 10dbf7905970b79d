/*
 * Tracks the pointer over a target and has a release there judged.
 */
#include "assessment/UIdropOn.h"

#include "assessment/dragNdrop.h"
#include "engine/World.h"

void UIdropOn::onPointerEnter(engine::PointerEvent&) { isOver = true; }

void UIdropOn::onPointerExit(engine::PointerEvent&) {
    isOver = false;
    dropped = false;
}

void UIdropOn::lateUpdate() {
    if (gameObject().world().input().primaryHeld() || !isOver || dropped || !dragNdrop::draggingNow()) return;
    // checkDrop takes no argument, so the target is published before the call.
    dragNdrop::dropped = &gameObject();
    dragNdrop::checkDrop();
    dropped = true;
}
