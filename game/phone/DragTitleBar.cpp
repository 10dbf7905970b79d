/*
 * Moves a panel by the offset from the press, not from the previous drag event, so errors do not
 * add up. awake caches both rectangles, onPointerDown records the starting points and onDrag
 * applies the difference.
 */
#include "phone/DragTitleBar.h"

#include "engine/ui/PointerEvent.h"

void DragTitleBar::awake() {
    engine::Object* panel = dragContent.get();
    panelRectTransform = panel ? panel->getComponent<engine::ui::RectTransform>() : nullptr;
    engine::Object* parent = panel ? panel->parent() : nullptr;
    parentRectTransform = parent ? parent->getComponent<engine::ui::RectTransform>() : nullptr;
}

void DragTitleBar::onPointerDown(engine::PointerEvent& data) {
    auto* panel = panelRectTransform.get();
    auto* parent = parentRectTransform.get();
    if (!panel || !parent) return;
    originalLocalPosition = panel->localPosition();
    if (auto at = parent->screenToLocal(data.position)) originalLocalPointerPosition = *at;
}

void DragTitleBar::onDrag(engine::PointerEvent& data) {
    auto* panel = panelRectTransform.get();
    auto* parent = parentRectTransform.get();
    if (!panel || !parent) return;
    auto at = parent->screenToLocal(data.position);
    if (!at) return;
    // A press at (10, 5) with the pointer now at (25, 0) moves the panel (15, -5) from where it
    // started.
    glm::vec2 moved = *at - originalLocalPointerPosition;
    panel->setLocalPosition(originalLocalPosition + glm::vec3(moved, 0));
}
