#pragma once
// A scroll view: shows part of a `content` rectangle through a `viewport` rectangle (by
// default its own) and moves the content when the learner drags inside it. Only vertical
// scrolling is offered unless `horizontal` is set.
//
// The normalized position runs from 0 (content bottom at the viewport bottom) to 1 (content
// top at the viewport top); content no taller than the viewport stays at the top. Positions
// are measured on the laid-out rectangles, so after adding content call refreshLayout (or let
// the canvas do it at the end of the frame) before scrolling to the bottom; scrollToBottom
// refreshes the content itself.
//
// Give the viewport a RectMask so that content scrolled out of view is not hit.
#include "engine/ClassInfo.h"

namespace engine::ui {

class RectTransform;

class ScrollView : public Behaviour {
    ENGINE_BEHAVIOUR(ScrollView)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;

    static void describe(ClassBuilder<ScrollView>& c);

    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float position);
    void scrollToBottom();
    void scrollToTop();
    bool isDragging() const { return m_dragging; }

    void awake() override;
    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;

private:
    RectTransform* view() const;
    // How far the content's top is above the viewport's top, and the most it can be.
    float offset() const;
    float range() const;
    void moveContent(glm::vec2 delta);
    bool m_dragging = false;
};

} // namespace engine::ui
