/*
 * Scrolls by moving the content's anchored position, with no scroll value of its own: offset and
 * range are measured from the current rectangles each time they are needed. Dragging and the
 * normalized setters both turn a wanted shift into a vertical or free delta in viewport units and
 * hand it to moveContent. Layout must therefore be up to date before a measurement.
 */
#include "engine/ui/ScrollView.h"

#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Bounds of `r` in the local units of `in`.
Rect boundsIn(const RectTransform& r, const RectTransform& in) {
    // All four corners are converted, since a rotated or scaled content can have any of them as
    // its extreme.
    auto corners = r.worldCorners();
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (auto& c : corners) {
        glm::vec3 l = in.transform().inverseTransformPoint(c);
        lo = glm::min(lo, glm::vec2(l));
        hi = glm::max(hi, glm::vec2(l));
    }
    return {lo, hi - lo};
}
} // namespace

void ScrollView::describe(ClassBuilder<ScrollView>& c) {
    ENGINE_FIELDS(c, content, viewport, horizontal, vertical);
}

void ScrollView::awake() { RectTransform::of(gameObject()); }

RectTransform* ScrollView::view() const {
    if (auto* v = viewport.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

float ScrollView::offset() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return 0;
    // Content top at 150 and viewport top at 50 give 100: scrolled down by 100 units.
    return boundsIn(*c, *v).max().y - v->rect().max().y;
}

float ScrollView::range() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return 0;
    return std::max(0.0f, boundsIn(*c, *v).size.y - v->rect().size.y);
}

float ScrollView::verticalNormalizedPosition() const {
    float r = range();
    // Content that fits counts as being at the top, which also avoids dividing by zero.
    if (r <= 0) return 1;
    return std::clamp(1 - offset() / r, 0.0f, 1.0f);
}

void ScrollView::moveContent(glm::vec2 delta) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    // The delta is in viewport units; the content's anchored position is in its parent's.
    const Transform& vt = v->transform();
    // Two points are converted and subtracted because only the difference matters; the
    // translations of both transforms drop out, while scale and rotation stay.
    glm::vec3 from = vt.transformPoint({0, 0, 0}), to = vt.transformPoint(glm::vec3(delta, 0));
    glm::vec3 local = to - from;
    if (Object* p = c->gameObject().parent())
        local = p->transform().inverseTransformPoint(to) - p->transform().inverseTransformPoint(from);
    c->setAnchoredPosition(c->anchoredPosition() + glm::vec2(local));
}

void ScrollView::setVerticalNormalizedPosition(float position) {
    if (!content.get()) return;
    float r = range();
    float wanted = r <= 0 ? 0 : (1 - std::clamp(position, 0.0f, 1.0f)) * r;
    // Moves by the difference only. With range 200 and offset 50, position 0 wants 200 and moves
    // the content up by 150.
    moveContent({0, wanted - offset()});
}

void ScrollView::scrollToBottom() {
    if (RectTransform* c = content.get()) refreshLayout(c->gameObject());
    setVerticalNormalizedPosition(0);
}

void ScrollView::scrollToTop() {
    if (RectTransform* c = content.get()) refreshLayout(c->gameObject());
    setVerticalNormalizedPosition(1);
}

void ScrollView::onBeginDrag(PointerEvent&) { m_dragging = true; }

void ScrollView::onDrag(PointerEvent& event) {
    RectTransform* v = view();
    if (!v || !content.get()) return;
    // Both ends of the step go through the pointer ray, so the content follows the pointer on
    // scaled or tilted canvases too.
    auto now = v->screenToLocal(event.position);
    auto before = v->screenToLocal(event.position - event.delta);
    if (!now || !before) return;
    glm::vec2 d = *now - *before;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    moveContent(d);
    // Keep the content inside its range.
    float r = range(), o = offset();
    if (o > r)
        moveContent({0, r - o});
    else if (o < 0)
        moveContent({0, -o});
}

void ScrollView::onEndDrag(PointerEvent&) { m_dragging = false; }

} // namespace engine::ui
