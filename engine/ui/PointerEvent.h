#pragma once
// What the UI event system tells a behaviour about the pointer, in the pointer hooks of
// engine::Behaviour. Positions are screen pixels, origin at the bottom left, y up (the same as
// Input::pointerPosition).
#include "engine/Refs.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct PointerEvent {
    glm::vec2 position{0, 0};         // where the pointer is now
    glm::vec2 delta{0, 0};            // its movement since the previous frame
    glm::vec2 pressPosition{0, 0};    // where it went down
    glm::vec3 worldPosition{0, 0, 0}; // the top-most hit's point on its element, in world space
    ObjectRef pointerEnter;           // the top-most element under the pointer
    ObjectRef pointerPress;           // the object that took the press (down or click handler)
    ObjectRef rawPointerPress;        // the top-most element when the pointer went down
    ObjectRef pointerDrag;            // the object that takes the drag
    // The object carrying the camera of the canvas that was pressed; none for a canvas drawn
    // over the screen.
    ObjectRef pressEventCamera;
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;
    void use() { used = true; }
};

} // namespace engine
