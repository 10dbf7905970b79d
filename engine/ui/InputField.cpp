#include "engine/ui/InputField.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cctype>

namespace engine::ui {

namespace {
// Characters (UTF-8 code points) in `s`.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// True when a key of that name (in any letter case) went down this frame.
bool pressed(const Input& in, std::string_view name) {
    for (const auto& k : in.keysDown())
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == b; }))
            return true;
    return false;
}
// Removes the last UTF-8 code point.
void popCharacter(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
} // namespace

void InputField::describe(ClassBuilder<InputField>& c) {
    c.base<Selectable>().field("text", &InputField::m_text);
    ENGINE_FIELDS(c, textComponent, placeholder, characterLimit, contentType, readOnly);
    c.field("onEndEdit", &InputField::endEditCalls);
}

std::string InputField::shownText() const {
    if (contentType == ContentType::Password) return std::string(characters(m_text), '*');
    return m_text;
}

void InputField::show() {
    if (Text* t = textComponent.get()) t->text = shownText();
    if (Graphic* p = placeholder.get()) p->tint.w = m_text.empty() ? 1.0f : 0.0f;
}

void InputField::setText(const std::string& text) {
    std::string next = text;
    if (characterLimit > 0)
        while (characters(next) > static_cast<std::size_t>(characterLimit)) popCharacter(next);
    if (next == m_text) {
        show();
        return;
    }
    m_text = std::move(next);
    show();
    onValueChanged.invoke(m_text);
}

std::string InputField::filter(const std::string& typed, const std::string& base) const {
    if (contentType != ContentType::IntegerNumber && contentType != ContentType::DecimalNumber) return typed;
    std::string out;
    std::string sofar = base;
    for (char c : typed) {
        bool ok =
            (c >= '0' && c <= '9') || (c == '-' && sofar.empty()) ||
            (c == '.' && contentType == ContentType::DecimalNumber && sofar.find('.') == std::string::npos);
        if (ok) {
            out += c;
            sofar += c;
        }
    }
    return out;
}

void InputField::onSelect() {
    Selectable::onSelect();
    if (isInteractable() && !readOnly) m_focused = true;
}

void InputField::onDeselect() {
    Selectable::onDeselect();
    endEdit();
}

void InputField::onEnable() {
    Selectable::onEnable();
    show();
}

void InputField::endEdit() {
    if (!m_focused) return;
    m_focused = false;
    sendCalls(endEditCalls, Value(m_text));
    onEndEdit.invoke(m_text);
}

void InputField::update() {
    if (!m_focused) return;
    if (!isInteractable()) {
        endEdit();
        return;
    }
    const Input& in = gameObject().world().input();
    std::string next = m_text;
    if (pressed(in, "backspace")) popCharacter(next);
    next += filter(in.typedText(), next);
    if (next != m_text) setText(next);
    if (pressed(in, "return") || pressed(in, "enter")) endEdit();
}

} // namespace engine::ui
