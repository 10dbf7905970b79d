/*
 * Turns pointer events into hover and press flags, derives one state from them and tints the
 * target graphic to match. Handlers change their flag first and call applyState afterwards, since
 * the state is computed from the flags at that moment. Selection is not stored here but asked of
 * the current event system. Button and Toggle build on this and act on the click; the last part
 * prints and reads the colour block.
 */
#include "engine/ui/Selectable.h"

#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void Selectable::describe(ClassBuilder<Selectable>& c) {
    c.field("interactable", &Selectable::m_interactable);
    ENGINE_FIELDS(c, colors, targetGraphic);
}

void Button::describe(ClassBuilder<Button>& c) { c.base<Selectable>().field("onClick", &Button::clickCalls); }

void Toggle::describe(ClassBuilder<Toggle>& c) {
    c.base<Selectable>().field("isOn", &Toggle::m_isOn);
    ENGINE_FIELDS(c, graphic);
    c.field("onValueChanged", &Toggle::changeCalls);
}

void Selectable::awake() {
    // An authored target is kept; only an empty one falls back to the object's own graphic.
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

void Selectable::setInteractable(bool interactable) {
    if (m_interactable == interactable) return;
    m_interactable = interactable;
    // The press is dropped so that it does not reappear when the control is made interactable
    // again. The hover flag stays, so a pointer still over the control highlights it at once.
    if (!interactable) {
        m_pressed = false;
        if (isSelected())
            if (auto* es = EventSystem::current()) es->setSelectedGameObject(nullptr);
    }
    applyState();
}

bool Selectable::isInteractable() const { return m_interactable && isActiveAndEnabled(); }

bool Selectable::isSelected() const {
    auto* es = EventSystem::current();
    return es && es->currentSelectedGameObject() == &gameObject();
}

// The order of the tests is the priority: a pressed control under the pointer reports Pressed, not
// Highlighted.
Selectable::State Selectable::state() const {
    if (!m_interactable) return State::Disabled;
    if (m_pressed) return State::Pressed;
    if (m_hovered) return State::Highlighted;
    if (isSelected()) return State::Selected;
    return State::Normal;
}

void Selectable::select() {
    if (auto* es = EventSystem::current()) es->setSelectedGameObject(&gameObject());
}

void Selectable::applyState() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    glm::vec4 c = colors.normalColor;
    switch (state()) {
    case State::Disabled:
        c = colors.disabledColor;
        break;
    case State::Pressed:
        c = colors.pressedColor;
        break;
    case State::Highlighted:
        c = colors.highlightedColor;
        break;
    case State::Selected:
        c = colors.selectedColor;
        break;
    case State::Normal:
        break;
    }
    // Replaces the whole tint, and the multiplier scales alpha too: 0.5 with a multiplier of 2
    // becomes 1.
    g->tint = c * colors.colorMultiplier;
}

void Selectable::onDisable() {
    // Both flags are cleared here so that a control enabled again does not start out with an old
    // hover or press.
    m_hovered = m_pressed = false;
    applyState();
}

void Selectable::onPointerEnter(PointerEvent&) {
    m_hovered = true;
    applyState();
}

void Selectable::onPointerExit(PointerEvent&) {
    m_hovered = false;
    applyState();
}

void Selectable::onPointerDown(PointerEvent&) {
    if (!isInteractable()) return;
    m_pressed = true;
    select();
    applyState();
}

void Selectable::onPointerUp(PointerEvent&) {
    // Cleared without asking whether the control is interactable, so a release always ends the
    // press.
    m_pressed = false;
    applyState();
}

void Button::press() {
    if (!isInteractable()) return;
    sendCalls(clickCalls);
    onClick.invoke();
}

void Button::onPointerClick(PointerEvent&) { press(); }

void Toggle::onEnable() {
    Selectable::onEnable();
    // The on state can come straight from authored data without passing through a setter, so the
    // mark is brought in line here.
    showMark();
}

void Toggle::showMark() {
    // Only alpha changes; the mark keeps its colour and stays an enabled graphic.
    if (Graphic* g = graphic.get()) g->tint.w = m_isOn ? 1.0f : 0.0f;
}

void Toggle::setIsOnWithoutNotify(bool on) {
    m_isOn = on;
    showMark();
}

void Toggle::setIsOn(bool on) {
    // Setting the same value tells nobody, so a listener that sets the value it was just given
    // does not start a loop.
    if (m_isOn == on) return;
    // The state changes before the calls go out, so a listener that asks isOn() sees the new
    // value.
    setIsOnWithoutNotify(on);
    sendCalls(changeCalls, Value(on));
    onValueChanged.invoke(on);
}

void Toggle::onPointerClick(PointerEvent&) {
    if (isInteractable()) setIsOn(!m_isOn);
}

} // namespace engine::ui

namespace engine {

std::string FieldTraits<ui::ColorBlock>::show(const ui::ColorBlock& b) {
    auto v = [](const glm::vec4& c) { return FieldTraits<glm::vec4>::show(c); };
    return fmt::format("{{normal {}, highlighted {}, pressed {}, selected {}, disabled {}, x{}, {}s}}",
                       v(b.normalColor), v(b.highlightedColor), v(b.pressedColor), v(b.selectedColor),
                       v(b.disabledColor), b.colorMultiplier, b.fadeDuration);
}

bool FieldTraits<ui::ColorBlock>::read(ui::ColorBlock& b, const FieldSource& s, FieldErrors& e) {
    // Starts from the defaults, so keys left out, or set to null, do not keep values from an
    // earlier read.
    b = ui::ColorBlock{};
    if (s.kind() == FieldSource::Kind::Null) return true;
    if (s.kind() != FieldSource::Kind::Map) {
        detail::wrongType(s, "a map of colours", e);
        return false;
    }
    bool ok = true;
    auto member = [&](const char* key, auto& out) {
        if (auto m = s.member(key); m && m->kind() != FieldSource::Kind::Null)
            ok = FieldTraits<std::remove_reference_t<decltype(out)>>::read(out, *m, e) && ok;
    };
    member("normalColor", b.normalColor);
    member("highlightedColor", b.highlightedColor);
    member("pressedColor", b.pressedColor);
    member("selectedColor", b.selectedColor);
    member("disabledColor", b.disabledColor);
    member("colorMultiplier", b.colorMultiplier);
    member("fadeDuration", b.fadeDuration);
    return ok;
}

} // namespace engine
