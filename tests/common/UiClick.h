#pragma once
// The learner taps a UI element: the pointer goes to the element's centre, then the primary
// button goes down and up, a frame each. Or drags one onto another: the pointer goes to the
// first's centre and down, moves to the second's centre over `frames` frames and goes up there.
#include "engine/World.h"
#include "engine/ui/Ui.h"

#include <glm/vec2.hpp>

namespace testing_support {

inline glm::vec2 uiCentre(engine::Object& element) {
    engine::ui::Canvas::forceUpdateCanvases();
    auto c = element.getComponent<engine::ui::RectTransform>()->worldCorners();
    return glm::vec2((c[0] + c[2]) * 0.5f);
}

inline void tapUi(engine::World& world, engine::Object& element, float frame = 1.0f / 60.0f) {
    world.input().setPointer(uiCentre(element));
    world.step(frame);
    world.input().setPrimary(true);
    world.step(frame);
    world.input().setPrimary(false);
    world.step(frame);
}

inline void dragUi(engine::World& world, engine::Object& item, engine::Object& target, int frames = 10,
                   float frame = 1.0f / 60.0f) {
    const glm::vec2 from = uiCentre(item), to = uiCentre(target);
    world.input().setPointer(from);
    world.step(frame);
    world.input().setPrimary(true);
    world.step(frame);
    for (int i = 1; i <= frames; ++i) {
        world.input().setPointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        world.step(frame);
    }
    world.input().setPrimary(false);
    world.step(frame);
}

} // namespace testing_support
