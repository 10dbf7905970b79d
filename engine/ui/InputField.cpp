/*
 * Turns typed text and keys into edits of one stored string while the field has the focus.
 * Selecting gives the focus; update builds the next string and hands it to setText, which cuts it,
 * refreshes the linked graphics and tells the listeners. Deselecting, a return key and the loss of
 * interactability all lead to endEdit, which reports the text.
 */
#include "engine/ui/InputField.h"

#include "engine/Object.h"
#include "engine/Utf8.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cctype>

namespace engine::ui {

namespace {
// True when a key of that name (in any letter case) went down this frame.
bool pressed(const Input& in, std::string_view name) {
    // Only the key's letters are lowered, so `name` must be given in lower case.
    for (const auto& k : in.keysDown())
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == b; }))
            return true;
    return false;
}
} // namespace

void InputField::describe(ClassBuilder<InputField>& c) {
    c.base<Selectable>().field("text", &InputField::m_text);
    ENGINE_FIELDS(c, textComponent, placeholder, characterLimit, contentType, readOnly);
    c.field("onEndEdit", &InputField::endEditCalls);
}

std::string InputField::shownText() const {
    if (contentType == ContentType::Password) return std::string(utf8::characterCount(m_text), '*');
    return m_text;
}

void InputField::show() {
    if (Text* t = textComponent.get()) t->text = shownText();
    // Hiding works through the tint's alpha, so the authored colour is kept.
    if (Graphic* p = placeholder.get()) p->tint.w = m_text.empty() ? 1.0f : 0.0f;
}

void InputField::setText(const std::string& text) {
    std::string next = text;
    if (characterLimit > 0)
        while (utf8::characterCount(next) > static_cast<std::size_t>(characterLimit)) utf8::popBack(next);
    // With limit 3, typing "d" after "abc" gives "abcd", which is cut back to "abc" and fires no
    // change event.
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
    // Holds the base plus what was accepted so far, so the sign and point rules see the whole
    // text: a decimal field holding "1" takes "2.53" from a typed "-2.5.3".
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
    // Cleared before the calls: a listener that deselects the field re-enters here and returns at
    // once, so the end is reported once.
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
    // Backspace comes before the filter, so a "-" typed in the frame that empties the field is
    // accepted.
    if (pressed(in, "backspace")) utf8::popBack(next);
    next += filter(in.typedText(), next);
    if (next != m_text) setText(next);
    if (pressed(in, "return") || pressed(in, "enter")) endEdit();
}

} // namespace engine::ui
