#pragma once
// Controls the learner can select and press: the base Selectable, Button and Toggle (a check
// box). InputField (InputField.h) is one too.
//
// A selectable tints its target graphic (by default the graphic on its own object) with the
// colour of its state from its colour block, times the block's multiplier:
//   disabled (not interactable) > pressed (pointer held on it) > highlighted (pointer over it)
//   > selected (the event system's selected element) > normal.
// The tint changes at once; `fadeDuration` is for a front end that wants to blend. Authored as
// a map whose keys are the block's member names, each optional:
//   colors: {normalColor: [1, 1, 1, 1], pressedColor: [0.5, 0.5, 0.5, 1], colorMultiplier: 1}
//
// Pressing an interactable selectable selects it in the current event system; pressing
// anything else (or nothing) clears the selection. A button clicks, and a toggle flips, when
// the pointer goes up over the element it went down on (EventSystem.h). A control that is not
// interactable, or not active and enabled, does nothing.
#include "engine/ClassInfo.h"
#include "engine/Event.h"
#include "engine/ui/MessageCall.h"

#include <glm/vec4.hpp>

namespace engine::ui {

class Graphic;

struct ColorBlock {
    glm::vec4 normalColor{1, 1, 1, 1};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

class Selectable : public Behaviour {
    ENGINE_BEHAVIOUR(Selectable)
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    static void describe(ClassBuilder<Selectable>& c);

    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable);
    // Interactable, active and enabled.
    bool isInteractable() const;
    bool isSelected() const;
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    State state() const;
    // Makes this the selected element of the current event system.
    void select();

    // From the event system when the selection moves onto or away from this control.
    virtual void onSelect() { applyState(); }
    virtual void onDeselect() { applyState(); }

    void awake() override;
    void onEnable() override { applyState(); }
    void onDisable() override;
    void onPointerEnter(PointerEvent& event) override;
    void onPointerExit(PointerEvent& event) override;
    void onPointerDown(PointerEvent& event) override;
    void onPointerUp(PointerEvent& event) override;

protected:
    void applyState();

    bool m_interactable = true; // authored as "interactable"

private:
    bool m_hovered = false;
    bool m_pressed = false;
};

class Button : public Selectable {
    ENGINE_BEHAVIOUR(Button)
public:
    std::vector<MessageCall> clickCalls; // authored as "onClick"
    // Code listeners; they run after the authored calls.
    Event<> onClick;

    static void describe(ClassBuilder<Button>& c);

    // Clicks the button as the pointer would (nothing when it is not interactable).
    void press();
    void onPointerClick(PointerEvent& event) override;
};

class Toggle : public Selectable {
    ENGINE_BEHAVIOUR(Toggle)
public:
    Ref<Graphic> graphic;                 // the check mark, shown while on
    std::vector<MessageCall> changeCalls; // authored as "onValueChanged"; they get the new state
    // Code listeners; they run after the authored calls.
    Event<bool> onValueChanged;

    static void describe(ClassBuilder<Toggle>& c);

    bool isOn() const { return m_isOn; }
    // Changes the state and, if it changed, tells the listeners.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void onEnable() override;
    void onPointerClick(PointerEvent& event) override;

private:
    void showMark();
    bool m_isOn = false;
};

} // namespace engine::ui

template <> struct engine::FieldTraits<engine::ui::ColorBlock> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "colour block"; }
    static std::string show(const engine::ui::ColorBlock& b);
    static bool read(engine::ui::ColorBlock& b, const FieldSource& s, FieldErrors& e);
};
