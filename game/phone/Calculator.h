#pragma once
// The phone's calculator (application 0): an eight-digit pocket calculator with the four
// operations, square root, percent, sign change, a one-value memory and an OK key. The key
// buttons' clicks call the key operations by name ("NumberPressed" with the digit, "DotPressed",
// ...); each child of `buttonHolder` whose ButtonSetup key went down this frame is clicked as
// the pointer would (Button::press), in child order. OK raises `onCalc` with the display read as
// a float (when anyone listens), slides the panel out and, 0.5 s later, brings the phone's home
// screen back (appManager::showPhone).
//
// Display: formatNumber shows |n| < 1 with up to seven decimals ("0.3333333"), more than eight
// integer digits as "NaN", anything else with up to eight significant digits ("G8"; infinities
// as "Infinity"); the separator is always ".". ShowOutput shows `number` and hides OK; ShowTotal
// shows `total`. "=" applies the pending operation and leaves it pending, so "=" again repeats
// it; an operator after "=" continues from the total without applying anything (2 + 3 = 4 +
// shows 5). A display that cannot hold a value reads as NaN afterwards; nothing fails.
//
// Shown: the panel is active and not hidden by the panel convention ("visible" false on it or
// above it). The calculator starts afresh (total, number, memory 0, no operation, display "0",
// OK hidden) whenever it becomes shown, not only when its object is enabled, because OK only
// slides the panel out and the phone shows it again without re-enabling it; it takes keyboard
// keys only while shown. OK closes the calculator through the phone (appManager::closeApp, which
// clears appOpen) when it is the phone's current application, so that world clicks, which are
// ignored while an application shows, work again with the phone put away.
//
// Transcript ("answer"): "calculator: DISPLAY" whenever what the learner sees changes while it
// is shown (with " M" while the memory indicator shows), and "calculator: OK DISPLAY".
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>

class Calculator : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Calculator)
public:
    enum OPERATION : std::int32_t { NONE = 0, PLUS = 1, TIMES = 2, MINUS = 3, DIVIDE = 4, EQUALS = 5 };
    using calculatorEvent = engine::Event<float>;

    // Authored.
    engine::Ref<engine::ui::Text> outputText; // the display
    engine::Ref<engine::ui::Text> memoryText; // the memory indicator
    engine::ObjectRef buttonHolder;           // its children are the key buttons (ButtonSetup)
    engine::ObjectRef okbutton;               // the OK key

    // Working state.
    double total = 0;
    double number = 0;
    OPERATION operation = NONE;
    bool newNumber = true;
    double memory = 0;
    bool lastEquals = false;

    // Raised by OK with the confirmed number; questions subscribe while they wait for one.
    static inline calculatorEvent onCalc;
    ENGINE_RESET(onCalc);

    static void describe(engine::ClassBuilder<Calculator>& c);
    void onEnable() override;
    void update() override;

    void NumberPressed(std::int32_t n);
    void DotPressed();
    void PlusPressed() { OperatorPressed(PLUS); }
    void MinusPressed() { OperatorPressed(MINUS); }
    void TimesPressed() { OperatorPressed(TIMES); }
    void DividePressed() { OperatorPressed(DIVIDE); }
    void OperatorPressed(std::int32_t o);
    void EqualsPressed();
    void SqrtPressed();
    void PercentPressed();
    void PMPressed();
    void CPressed();
    void CEPressed();
    void MPlusPressed();
    void MMinusPressed();
    void MRPressed();
    void MCPressed();
    void OKButtonPressed();

    void hideOkbutton();
    // Presets the calculator with `f`: everything cleared, then `f` shown as the entry.
    void reset(double f);
    void showHome();

    // The display text of `n` (see above).
    static std::string formatNumber(double n);
    // What the display shows (kept here too, so a calculator without a display text still counts).
    std::string display() const;
    // True while the panel is active and not hidden by the panel convention.
    bool shown() const;

private:
    void clearAll();
    void updateTotal();
    void showOutput();
    void showTotal();
    void setDisplay(const std::string& text);
    double displayValue() const;
    void showMemory();
    void tell();
    void pressKeys();

    std::string m_display = "0";
    bool m_shown = false;
    std::string m_told; // the last display line written; empty when not shown
};
