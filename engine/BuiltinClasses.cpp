// The engine's own behaviours, listed so that a level file can name them even in a program
// whose code never mentions them: the linker takes an object file of a static library only
// when something refers to it, and the class registry refers to this list.
#include "engine/Animation.h"
#include "engine/ClassInfo.h"
#include "engine/Light.h"
#include "engine/Shape.h"
#include "engine/ui/Ui.h"

namespace engine::detail {

void linkBuiltinClasses() {
    static const ClassInfo* const classes[] = {
        &ui::RectTransform::staticClassInfo(),
        &ui::Canvas::staticClassInfo(),
        &ui::Graphic::staticClassInfo(),
        &ui::Text::staticClassInfo(),
        &ui::Image::staticClassInfo(),
        &ui::RectMask::staticClassInfo(),
        &ui::Selectable::staticClassInfo(),
        &ui::Button::staticClassInfo(),
        &ui::Toggle::staticClassInfo(),
        &ui::InputField::staticClassInfo(),
        &ui::ScrollView::staticClassInfo(),
        &ui::VerticalLayout::staticClassInfo(),
        &ui::EventSystem::staticClassInfo(),
        &ui::TouchMouseInput::staticClassInfo(),
        &Animation::staticClassInfo(),
        &Shape::staticClassInfo(),
        &Light::staticClassInfo(),
    };
    for (const ClassInfo* c : classes) ClassRegistry::add(*c);
}

} // namespace engine::detail
