/*
 * Computes where a UI rectangle lies from its parent chain and keeps the object's transform in
 * step with it. Sizes and anchor points are worked out afresh on each call, so nothing here goes
 * stale when a parent is resized, but the transform itself moves only on a sync. Reads of the
 * position first take over an outside move of the transform, recognised by comparing it with the
 * last position recorded here.
 */
#include "engine/ui/RectTransform.h"

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace engine::ui {

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchoredPosition", &RectTransform::m_anchored);
    ENGINE_FIELDS(c, sizeDelta, anchorMin, anchorMax, pivot);
}

RectTransform& RectTransform::of(Object& o) {
    if (auto* r = o.getComponent<RectTransform>()) return *r;
    return o.addComponent<RectTransform>();
}

// Looks one level up only: a parent object without a rectangle ends the chain, even if a
// grandparent has one.
RectTransform* RectTransform::parentRect() const {
    Object* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    // The walk goes on to the top and keeps overwriting the result, so the outermost of nested
    // canvases wins.
    Canvas* found = nullptr;
    for (Object* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

glm::vec2 RectTransform::size() const {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->drivesOwnRect()) return c->canvasSize();
    const RectTransform* p = parentRect();
    glm::vec2 parentSize = p ? p->size() : glm::vec2(0);
    // With anchors 0 to 1 across and equal anchors upwards, sizeDelta (-20, 40) in a 400 by 300
    // parent gives 380 by 40.
    return sizeDelta + (anchorMax - anchorMin) * parentSize;
}

Rect RectTransform::rect() const {
    glm::vec2 s = size();
    return {-pivot * s, s};
}

glm::vec3 RectTransform::anchorPoint() const {
    const RectTransform* p = parentRect();
    if (!p) return {0, 0, 0};
    Rect pr = p->rect();
    // In a parent 400 wide with a centred pivot, min.x is -200; both anchors at 1 give x = 200.
    glm::vec2 a = pr.min + pr.size * (anchorMin + (anchorMax - anchorMin) * pivot);
    return {a.x, a.y, 0};
}

void RectTransform::adopt() const {
    // Code that moved the transform itself wins over the anchored position it had.
    if (m_synced && transform().localPosition() != m_written) {
        m_anchored = transform().localPosition() - anchorPoint();
        // Recorded so that the same move is not taken over again later, when a resized parent may
        // have shifted the anchor point.
        m_written = transform().localPosition();
    }
}

void RectTransform::sync() {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->drivesOwnRect()) {
        c->placeOnScreen();
        // Recorded so that the canvas's own placement does not pass for an outside move.
        m_written = transform().localPosition();
        m_synced = true;
        return;
    }
    // Must come before the write below, which would otherwise wipe out an outside move.
    adopt();
    glm::vec3 local = anchorPoint() + m_anchored;
    transform().setLocalPosition(local);
    m_written = local;
    m_synced = true;
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    adopt();
    return m_anchored;
}

glm::vec2 RectTransform::anchoredPosition() const {
    glm::vec3 p = anchoredPosition3D();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition3D(const glm::vec3& position) {
    m_anchored = position;
    m_synced = false; // nothing to take over: the new value wins
    sync();
}

void RectTransform::setAnchoredPosition(const glm::vec2& position) {
    glm::vec3 p = anchoredPosition3D();
    setAnchoredPosition3D({position.x, position.y, p.z});
}

glm::vec3 RectTransform::localPosition() const {
    adopt();
    return anchorPoint() + m_anchored;
}

void RectTransform::setLocalPosition(const glm::vec3& position) {
    setAnchoredPosition3D(position - anchorPoint());
}

glm::vec3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::setLocalScale(const glm::vec3& scale) { transform().setLocalScale(scale); }

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    const Transform& t = transform();
    return {t.transformPoint({r.min.x, r.min.y, 0}), t.transformPoint({r.min.x, r.max().y, 0}),
            t.transformPoint({r.max().x, r.max().y, 0}), t.transformPoint({r.max().x, r.min.y, 0})};
}

std::optional<glm::vec2> RectTransform::screenToLocal(glm::vec2 screen) const {
    Canvas* c = rootCanvas();
    if (!c) return std::nullopt;
    auto ray = c->pointerRay(screen);
    if (!ray) return std::nullopt;
    const Transform& t = transform();
    glm::vec3 normal = t.forward();
    float along = glm::dot(ray->direction, normal);
    if (std::abs(along) < 1e-6f) return std::nullopt;
    // Ray and plane meet where the offset to the plane, measured along the normal, is used up; the
    // sign of the normal cancels out.
    float distance = glm::dot(t.position() - ray->origin, normal) / along;
    if (distance < 0) return std::nullopt;
    glm::vec3 local = t.inverseTransformPoint(ray->origin + ray->direction * distance);
    return glm::vec2(local.x, local.y);
}

bool RectTransform::containsScreenPoint(glm::vec2 screen) const {
    auto local = screenToLocal(screen);
    return local && rect().contains(*local);
}

} // namespace engine::ui
