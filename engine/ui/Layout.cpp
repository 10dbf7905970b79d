#include "engine/ui/Layout.h"

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void VerticalLayout::describe(ClassBuilder<VerticalLayout>& c) {
    ENGINE_FIELDS(c, padding, spacing, childControlWidth, fitHeight);
}

float VerticalLayout::preferredHeight() const {
    float h = padding.z + padding.w;
    int n = 0;
    for (Object* c : gameObject().children()) {
        if (!c->activeSelf()) continue;
        if (auto* r = c->getComponent<RectTransform>()) {
            h += r->size().y * r->localScale().y;
            ++n;
        }
    }
    return n > 1 ? h + spacing * static_cast<float>(n - 1) : h;
}

void VerticalLayout::fit() {
    if (!fitHeight) return;
    auto& self = RectTransform::of(gameObject());
    // Only a rectangle whose height is not stretched by its anchors can take a height.
    if (self.anchorMin.y == self.anchorMax.y) self.sizeDelta.y = preferredHeight();
}

void VerticalLayout::arrange() {
    Rect inner = RectTransform::of(gameObject()).rect();
    const float topEdge = inner.max().y;
    float cursor = topEdge - padding.z; // top edge of the next child
    bool first = true;
    for (Object* c : gameObject().children()) {
        if (!c->activeSelf()) continue;
        auto* r = c->getComponent<RectTransform>();
        if (!r) continue;
        if (!first) cursor -= spacing;
        first = false;
        float x = 0;
        if (childControlWidth) {
            // Anchored to both sides: the anchor point is at the pivot's share of the width.
            r->anchorMin = {0, 1};
            r->anchorMax = {1, 1};
            r->sizeDelta.x = -(padding.x + padding.y);
            x = padding.x - (padding.x + padding.y) * r->pivot.x;
        } else {
            r->anchorMin = {0, 1};
            r->anchorMax = {0, 1};
            x = padding.x + r->size().x * r->localScale().x * r->pivot.x;
        }
        float h = r->size().y * r->localScale().y;
        float y = cursor - h * (1 - r->pivot.y) - topEdge;
        r->setAnchoredPosition3D({x, y, r->anchoredPosition3D().z});
        cursor -= h;
    }
}

} // namespace engine::ui
