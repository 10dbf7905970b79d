/*
 * Finds an option's picture or text by searching its object and descendants, inactive ones
 * included, so a hidden option can still be coloured or named. An option lacking the element is
 * left uncoloured.
 */
#include "assessment/choices.h"

#include "assessment/answerManager.h"
#include "engine/ui/Graphic.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace choices {

void paint(engine::Object* option, const glm::vec4& image, std::optional<glm::vec4> text) {
    if (!option) return;
    if (auto* i = option->getComponentInChildren<engine::ui::Image>(engine::Inactive::Include))
        i->color = image;
    if (text)
        if (auto* t = option->getComponentInChildren<engine::ui::Text>(engine::Inactive::Include))
            t->color = *text;
}

std::string label(const engine::Object& option) {
    auto* t = option.getComponentInChildren<engine::ui::Text>(engine::Inactive::Include);
    // A missing text and an empty one both fall back to the object's name.
    return t && !t->text.empty() ? t->text : option.name();
}

void showOptions(const std::vector<std::string>& labels) {
    answerManager::shows(fmt::format("options: {}", fmt::join(labels, ", ")));
}

} // namespace choices
