#include "engine/ui/PanelAnimation.h"

#include "engine/Object.h"

#include <algorithm>

namespace engine::ui {

ENGINE_REGISTER(PanelAnimator)

namespace {
const std::string visibleName = "visible";
}

bool setVisible(Object& animated, bool visible) {
    auto* a = animated.getComponent<PanelAnimator>();
    if (!a) return false;
    a->bools[visibleName] = visible;
    return true;
}

bool isVisible(const Object& animated) {
    auto* a = animated.getComponent<PanelAnimator>();
    if (!a) return false;
    auto it = a->bools.find(visibleName);
    return it != a->bools.end() && it->second;
}

bool hasVisible(const Object& animated) {
    auto* a = animated.getComponent<PanelAnimator>();
    return a && a->bools.contains(visibleName);
}

bool fireTrigger(Object& animated, std::string_view trigger) {
    auto* a = animated.getComponent<PanelAnimator>();
    if (!a) return false;
    a->triggers.emplace_back(trigger);
    return true;
}

int triggerCount(const Object& animated, std::string_view trigger) {
    auto* a = animated.getComponent<PanelAnimator>();
    if (!a) return 0;
    return static_cast<int>(std::count(a->triggers.begin(), a->triggers.end(), trigger));
}

bool hiddenByPanel(const Object& element) {
    for (const Object* o = &element; o; o = o->parent())
        if (hasVisible(*o) && !isVisible(*o)) return true;
    return false;
}

} // namespace engine::ui
