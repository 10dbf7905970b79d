/*
 * Keeps a key's label equal to its text field, writing only when the two differ.
 */
#include "phone/ButtonSetup.h"

#include "engine/ui/Graphic.h"

void ButtonSetup::showText() {
    engine::Object* child = gameObject().findChild("Text");
    auto* text = child ? child->getComponent<engine::ui::Text>() : nullptr;
    if (text && text->text != buttonText) text->text = buttonText;
}
