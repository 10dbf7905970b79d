/*
 * Moves an object with the pointer and snaps it home on release, reporting both to dragNdrop.
 */
#include "assessment/UIDraggable.h"

#include "assessment/dragNdrop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

void UIDraggable::start() {
    // Layout is refreshed first because orig is read once, here, and every later drag returns to
    // it.
    if (auto* rect = gameObject().getComponent<engine::ui::RectTransform>())
        if (engine::ui::Canvas* canvas = rect->rootCanvas()) engine::ui::refreshLayout(canvas->gameObject());
    orig = transform().position();
}

void UIDraggable::onDrag(engine::PointerEvent& event) {
    transform().setPosition(transform().position() + glm::vec3(event.delta, 0));
    dragNdrop::dragged(gameObject());
}

void UIDraggable::onEndDrag(engine::PointerEvent&) {
    transform().setPosition(orig);
    dragNdrop::released(gameObject());
}
