#pragma once
// A vertical layout: stacks the active children of its object from the top down, in child
// order, each at its own height, `spacing` apart, inside `padding` (left, right, top,
// bottom). With `childControlWidth` each child is stretched to the inner width; otherwise it
// keeps its width and sits at the left padding. With `fitHeight` the layout's own height
// becomes the height of what it holds (a chat list grows with its messages).
//
// A layout owns its children's anchors: it anchors them to its top edge (and to both sides
// when it controls their width) and sets their anchored positions. Canvases arrange every
// layout each frame; refreshLayout (Canvas.h) does it at once.
#include "engine/ClassInfo.h"

#include <glm/vec4.hpp>

namespace engine::ui {

class VerticalLayout : public Behaviour {
    ENGINE_BEHAVIOUR(VerticalLayout)
public:
    glm::vec4 padding{0, 0, 0, 0}; // left, right, top, bottom
    float spacing = 0;
    bool childControlWidth = false;
    bool fitHeight = false;

    static void describe(ClassBuilder<VerticalLayout>& c);

    // The height the active children need, with padding and spacing.
    float preferredHeight() const;
    void fit();     // with fitHeight: takes the preferred height
    void arrange(); // places the children
};

} // namespace engine::ui
