#pragma once
// Visible UI elements. Minimal for now: a text element and the string it shows; colours,
// pictures and pointer hits join them with the UI layer.
#include "engine/ClassInfo.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine::ui {

class Graphic : public Behaviour {
    ENGINE_BEHAVIOUR(Graphic)
public:
    glm::vec4 color{1, 1, 1, 1};
    static void describe(ClassBuilder<Graphic>& c) { c.field("color", &Graphic::color); }
};

class Text : public Graphic {
    ENGINE_BEHAVIOUR(Text)
public:
    std::string text;
    static void describe(ClassBuilder<Text>& c) {
        c.base<Graphic>();
        c.field("text", &Text::text);
    }
};

} // namespace engine::ui
