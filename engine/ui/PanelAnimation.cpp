/*
 * Drives panels through their animators and tells whether an element is hidden by one. The setters
 * report whether there was an animator to drive, and the hidden test combines the two queries on
 * each object up the hierarchy.
 */
#include "engine/ui/PanelAnimation.h"

#include "engine/Animator.h"
#include "engine/Object.h"

namespace engine::ui {

namespace {
constexpr std::string_view visibleName = "visible";
}

bool setVisible(Object& animated, bool visible) {
    auto* a = animated.getComponent<Animator>();
    if (!a) return false;
    a->voice.silent = true; // a panel's: whoever shows it tells the learner
    a->setBool(visibleName, visible);
    return true;
}

bool hasVisible(const Object& animated) {
    auto* a = animated.getComponent<Animator>();
    return a && a->hasParameter(visibleName);
}

bool isVisible(const Object& animated) {
    return hasVisible(animated) && animated.getComponent<Animator>()->getBool(visibleName);
}

bool fireTrigger(Object& animated, std::string_view trigger) {
    auto* a = animated.getComponent<Animator>();
    if (!a) return false;
    a->voice.silent = true;
    a->setTrigger(trigger);
    return true;
}

bool hiddenByPanel(const Object& element) {
    // The element itself counts too. hasVisible must be asked first, because isVisible is also
    // false for objects without the parameter, and those hide nothing.
    for (const Object* o = &element; o; o = o->parent())
        if (hasVisible(*o) && !isVisible(*o)) return true;
    return false;
}

} // namespace engine::ui
