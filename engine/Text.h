#pragma once
// A UI text element. Minimal for now: the string it shows; layout, fonts and colours join it
// with the UI layer.
#include "engine/ClassInfo.h"

#include <string>

namespace engine {

class Text : public Behaviour {
    ENGINE_BEHAVIOUR(Text)
public:
    std::string text;
    static void describe(ClassBuilder<Text>& c) { c.field("text", &Text::text); }
};

} // namespace engine
