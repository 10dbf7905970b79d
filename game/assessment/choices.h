#pragma once
// What the question kinds share about their options: the colours of a right and a wrong choice,
// an option's label as the transcript names it, and the options line.
#include "engine/Engine.h"

#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace choices {

inline constexpr glm::vec4 blue{0, 0, 1, 1};
inline constexpr glm::vec4 red{1, 0, 0, 1};
inline constexpr glm::vec4 white{1, 1, 1, 1};

// Colours the first image at or below `option` and, when given, its first text; nothing for none.
void paint(engine::Object* option, const glm::vec4& image, std::optional<glm::vec4> text = std::nullopt);
// The text of the first text element at or below `option`, or its name when it shows none.
std::string label(const engine::Object& option);
// Writes "options: A, B, C" to the transcript's "answer" channel.
void showOptions(const std::vector<std::string>& labels);

} // namespace choices
