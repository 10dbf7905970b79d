/*
 * Finds character boundaries by taking each byte that is not of the form 10xxxxxx as the start of
 * a character.
 */
#include "engine/Utf8.h"

namespace engine::utf8 {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!continuation(c)) ++n;
    return n;
}

std::string_view dropFirst(std::string_view text) {
    if (text.empty()) return text;
    std::size_t i = 1;
    while (i < text.size() && continuation(text[i])) ++i;
    return text.substr(i);
}

void popBack(std::string& text) {
    // For a two-byte character C3 A9, pops A9, then C3, and stops there.
    while (!text.empty()) {
        const char c = text.back();
        text.pop_back();
        if (!continuation(c)) break;
    }
}

} // namespace engine::utf8
