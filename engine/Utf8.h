#pragma once
// Counting and trimming UTF-8 text by characters (code points) rather than bytes, for whatever
// counts what the learner reads: a field's character limit, a chat bubble's width, a price
// after its currency sign. Text that is not valid UTF-8 is taken byte by byte where it breaks.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Characters (code points) in `text`.
std::size_t characterCount(std::string_view text);
// `text` without its first character.
std::string_view dropFirst(std::string_view text);
// Removes the last character of `text` (nothing when it is empty).
void popBack(std::string& text);

} // namespace engine::utf8
