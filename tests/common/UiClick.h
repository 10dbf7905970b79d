#pragma once
// The learner taps a UI element: the pointer goes to the element's centre, then the primary
// button goes down and up, a frame each.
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

} // namespace testing_support
