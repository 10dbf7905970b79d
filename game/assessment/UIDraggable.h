#pragma once
// An item of a matching game (dragNdrop): the learner drags it by the pointer. It remembers its
// world position (`orig`) once its canvas is laid out, before its first frame. Each drag event
// moves it by the pointer's movement in that event (x and y, depth unchanged) and makes it the
// game's `dragging` item; at the end of the drag it goes back to `orig` at once, and stays the
// dragged item until the end of that frame, so that a target can judge the drop.
#include "engine/Engine.h"

#include <glm/vec3.hpp>

class UIDraggable : public engine::Behaviour {
    ENGINE_BEHAVIOUR(UIDraggable)
public:
    glm::vec3 orig{0, 0, 0}; // run time

    void start() override;
    void onDrag(engine::PointerEvent& event) override;
    void onEndDrag(engine::PointerEvent& event) override;
};
