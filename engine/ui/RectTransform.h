#pragma once
// A UI element's rectangle: its size and place relative to the rectangle of its parent, the
// way a layout describes it. The object's own Transform stays the truth for the world: this
// behaviour writes the transform's local position from the anchored position, and when code
// moved the transform directly (set a world position, re-parented keeping the world pose) it
// takes that position over as the new anchored position.
//
// Units: a canvas drawn over the screen has one unit per pixel (divided by its scale factor);
// a world-space canvas's units are scaled by its transform. Local rectangles are relative to
// the pivot: x right, y up.
//
//   size           = sizeDelta + (anchorMax - anchorMin) * parent size
//   anchor point   = parent rect min + parent size * (anchorMin + (anchorMax - anchorMin) * pivot)
//   localPosition  = (anchor point + anchoredPosition.xy, anchoredPosition.z)
//
// Authored: anchoredPosition as [x, y, depth], sizeDelta, anchorMin, anchorMax and pivot as
// [x, y]; the local scale is the object's own scale.
//
// The root rectangle of a screen-space canvas is the screen; an element with no rectangle
// above it measures from a parent of size zero. Rotation is honoured through the transform;
// layouts (VerticalLayout) ignore it.
#include "engine/ClassInfo.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace engine::ui {

struct Rect {
    glm::vec2 min{0, 0};
    glm::vec2 size{0, 0};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class Canvas;

class RectTransform : public Behaviour {
    ENGINE_BEHAVIOUR(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100, 100};

    static void describe(ClassBuilder<RectTransform>& c);
    // The rectangle of `o`, added when it has none.
    static RectTransform& of(Object& o);

    glm::vec3 anchoredPosition3D() const;
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition3D(const glm::vec3& position);
    void setAnchoredPosition(const glm::vec2& position); // keeps the depth
    // The UI element's local position (its pivot in the parent's units, relative to the
    // parent's pivot); setting it moves the anchored position alike.
    glm::vec3 localPosition() const;
    void setLocalPosition(const glm::vec3& position);
    glm::vec3 localScale() const;
    void setLocalScale(const glm::vec3& scale);

    glm::vec2 size() const;
    Rect rect() const;
    RectTransform* parentRect() const;
    // The canvas at the root of this element's hierarchy, or none.
    Canvas* rootCanvas() const;
    // World-space corners: bottom left, top left, top right, bottom right.
    std::array<glm::vec3, 4> worldCorners() const;
    // Where the pointer ray through `screen` meets this rectangle's plane, in local units;
    // none outside a canvas, behind the camera, or when the ray runs along the plane.
    std::optional<glm::vec2> screenToLocal(glm::vec2 screen) const;
    bool containsScreenPoint(glm::vec2 screen) const;

    // Writes the transform from the anchored position (after taking over a move of the
    // transform). Canvases do this for their whole tree every frame.
    void sync();

    void awake() override { sync(); }

private:
    void adopt() const;
    glm::vec3 anchorPoint() const;

    mutable glm::vec3 m_anchored{0, 0, 0}; // authored as "anchoredPosition"
    mutable glm::vec3 m_written{0, 0, 0};
    mutable bool m_synced = false;
};

} // namespace engine::ui
