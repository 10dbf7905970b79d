/*
 * Runs a pending-operation calculator around one display text. Digit and dot keys edit m_display
 * and parse it back into number; an operator first folds number into total through updateTotal and
 * only then becomes the pending operation. The root, percent, sign and memory keys change number
 * or memory and redraw through showOutput. These handlers finish with tell, which drops repeated
 * lines. update clears the state on the change from hidden to shown before it reads the keyboard.
 */
#include "phone/Calculator.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/Selectable.h"
#include "phone/ButtonSetup.h"
#include "phone/appManager.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {
// The whole text must parse: trailing characters or a value out of range give NaN, not a partial
// number. from_chars ignores the locale, so "." is the separator everywhere.
template <class T> T readNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::numeric_limits<T>::quiet_NaN();
    return value;
}

// The digits of a display text: its length, less one for a "-" and one for a ".".
std::size_t digits(const std::string& text) {
    // "-12.5" has length 5 and counts as 3 digits, so neither sign nor separator uses up room on
    // the display.
    std::size_t n = text.size();
    if (text.find('-') != std::string::npos) --n;
    if (text.find('.') != std::string::npos) --n;
    return n;
}
} // namespace

void Calculator::describe(engine::ClassBuilder<Calculator>& c) {
    ENGINE_FIELDS(c, outputText, memoryText, buttonHolder, okbutton);
    ENGINE_MESSAGES(c, NumberPressed, DotPressed, PlusPressed, MinusPressed, TimesPressed, DividePressed,
                    OperatorPressed, EqualsPressed, SqrtPressed, PercentPressed, PMPressed, CPressed,
                    CEPressed, MPlusPressed, MMinusPressed, MRPressed, MCPressed, OKButtonPressed,
                    hideOkbutton, showHome);
}

std::string Calculator::formatNumber(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::fabs(n) < 1) {
        // 0.5 is written as "0.5000000" and trimmed to "0.5"; 0 is trimmed to "0." and then "0". A
        // tiny negative such as -0.00000001 ends as "-0", hence the last test.
        std::string s = fmt::format("{:.7f}", n);
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? "0" : s;
    }
    // Infinity has to be caught before the size limit, which would turn it into "NaN".
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (std::fabs(n) > 99999999) return "NaN";
    // 1234.56789 becomes "1234.5679". The limit above also keeps this format from switching to an
    // exponent.
    return fmt::format("{:.8G}", n);
}

bool Calculator::shown() const {
    return gameObject().activeInHierarchy() && !engine::ui::hiddenByPanel(gameObject());
}

std::string Calculator::display() const { return m_display; }

void Calculator::onEnable() {
    clearAll();
    // Recording the state here keeps the next update from seeing a change and clearing a second
    // time.
    m_shown = shown();
}

void Calculator::update() {
    const bool now = shown();
    // Hiding empties m_told so that the first line after the panel returns is written even if it
    // matches the last one told.
    if (now != m_shown) {
        m_shown = now;
        if (now)
            clearAll();
        else
            m_told.clear();
    }
    if (now) pressKeys();
}

void Calculator::pressKeys() {
    const engine::Input& in = gameObject().world().input();
    engine::Object* holder = buttonHolder.get();
    if (in.keysDown().empty() || !holder) return;
    // The list is copied because a press runs click listeners, which may change the holder's
    // children during the loop.
    std::vector<engine::ObjectRef> keys(holder->children().begin(), holder->children().end());
    for (auto& ref : keys) {
        engine::Object* key = ref.get();
        auto* setup = key ? key->getComponent<ButtonSetup>() : nullptr;
        if (!setup || setup->keycode.empty() || !in.keyDown(setup->keycode)) continue;
        if (auto* button = key->getComponent<engine::ui::Button>()) button->press();
    }
}

void Calculator::setDisplay(const std::string& text) {
    m_display = text;
    if (auto* t = outputText.get()) t->text = text;
}

double Calculator::displayValue() const { return readNumber<double>(m_display); }

void Calculator::showMemory() {
    if (auto* t = memoryText.get()) t->text = memory != 0 ? "M" : "";
}

void Calculator::tell() {
    if (!shown()) return;
    // The "M" is taken from the indicator's text, not from memory, so without that text it is
    // never reported.
    const auto* m = memoryText.get();
    std::string line = "calculator: " + m_display + (m && m->text == "M" ? " M" : "");
    if (line == m_told) return;
    m_told = line;
    gameObject().world().transcript().add("answer", line);
}

void Calculator::showOutput() {
    setDisplay(formatNumber(number));
    showMemory();
    hideOkbutton();
}

void Calculator::showTotal() {
    setDisplay(formatNumber(total));
    showMemory();
}

// Clears memory as well, unlike CPressed, which keeps total, memory and the pending operation.
void Calculator::clearAll() {
    total = number = memory = 0;
    lastEquals = false;
    newNumber = true;
    operation = NONE;
    showOutput();
    tell();
}

void Calculator::NumberPressed(std::int32_t n) {
    if (!engine::guard(n >= 0 && n <= 9, fmt::format("Calculator: there is no digit key {}", n),
                       "bind the digit keys to NumberPressed with 0 to 9"))
        return;
    const std::string digit = std::to_string(n);
    if (n == 0 && m_display == "0") return;
    // A seven-digit entry still takes an eighth digit; a ninth is dropped.
    if (newNumber)
        setDisplay(digit);
    else if (digits(m_display) <= 7)
        setDisplay(m_display + digit);
    number = displayValue();
    newNumber = false;
    tell();
}

// An entry begun with the dot starts as "0.", and a second dot is ignored. A trailing dot still
// parses, so "5." reads as 5.
void Calculator::DotPressed() {
    if (newNumber)
        setDisplay("0.");
    else if (m_display.find('.') == std::string::npos)
        setDisplay(m_display + ".");
    number = displayValue();
    newNumber = false;
    tell();
}

// Works strictly left to right: in 2 + 3 * 4 =, "+" stores 2, "*" makes the total 5 and "=" makes
// it 20. lastEquals skips the arithmetic for one call, because "=" has already applied the pending
// operation.
void Calculator::updateTotal() {
    if (!lastEquals) switch (operation) {
        case NONE:
            total = number;
            break;
        case PLUS:
            total += number;
            break;
        case TIMES:
            total *= number;
            break;
        case MINUS:
            total -= number;
            break;
        case DIVIDE:
            // Division by zero is not trapped: 5 / 0 shows "Infinity" and 0 / 0 shows "NaN".
            total /= number;
            break;
        case EQUALS:
            break;
        }
    showTotal();
    newNumber = true;
    lastEquals = false;
}

void Calculator::OperatorPressed(std::int32_t o) {
    if (!engine::guard(o >= NONE && o <= EQUALS, fmt::format("Calculator: there is no operation {}", o),
                       "bind an operator key to OperatorPressed with 0 to 5"))
        return;
    // The earlier operation must be applied before the new one replaces it, or 2 + 3 * would
    // multiply 2 by 3.
    updateTotal();
    operation = static_cast<OPERATION>(o);
    tell();
}

void Calculator::EqualsPressed() {
    // Clearing the flag lets a repeated "=" apply the operation again: 2 + 3 = = shows 5, then 8.
    // It is set after updateTotal because updateTotal clears it.
    lastEquals = false;
    updateTotal();
    lastEquals = true;
    if (engine::Object* ok = okbutton.get()) ok->setActive(true);
    tell();
}

void Calculator::SqrtPressed() {
    // Reads the display because after "=" it holds total while number is still the last operand. A
    // negative display gives NaN.
    number = std::sqrt(displayValue());
    showOutput();
    newNumber = true;
    tell();
}

void Calculator::PercentPressed() {
    // Takes number as a percentage of total: 200 + 10 % shows 20, and "=" then gives 220.
    number = total * number / 100;
    showOutput();
    newNumber = true;
    tell();
}

void Calculator::PMPressed() {
    // newNumber is left alone, so a sign change in mid-entry can be followed by more digits: 5,
    // sign, 3 gives -53.
    number = -displayValue();
    showOutput();
    tell();
}

void Calculator::CPressed() {
    number = 0;
    newNumber = true;
    lastEquals = false;
    showOutput();
    tell();
}

void Calculator::CEPressed() { clearAll(); }

void Calculator::MPlusPressed() {
    memory += number;
    newNumber = true;
    showOutput();
    tell();
}

void Calculator::MMinusPressed() {
    memory -= number;
    newNumber = true;
    showOutput();
    tell();
}

void Calculator::MRPressed() {
    number = memory;
    newNumber = true;
    showOutput();
    tell();
}

void Calculator::MCPressed() {
    memory = 0;
    showOutput();
    tell();
}

void Calculator::OKButtonPressed() {
    // Taken first, so the transcript and the listeners get the same value whatever closing does to
    // the display.
    const std::string confirmed = m_display;
    gameObject().world().transcript().add("answer", "calculator: OK " + confirmed);
    // The panel slides out as OK is pressed, before the listeners answer (and perhaps move the
    // timeline on). As the phone's current application it closes through the shell (no
    // application shows any more); otherwise its panel only slides out.
    if (appManager::currentApp.get() == &gameObject())
        appManager::closeApp();
    else
        engine::ui::setVisible(gameObject(), false);
    // Listeners can receive NaN or infinity here, since the display may hold either.
    if (!onCalc.empty()) onCalc.invoke(readNumber<float>(confirmed));
    invoke(&Calculator::showHome, 0.5f);
}

void Calculator::hideOkbutton() {
    if (engine::Object* ok = okbutton.get()) ok->setActive(false);
}

void Calculator::reset(double f) {
    clearAll();
    setDisplay(formatNumber(f));
    // Set from f itself, so the operand keeps digits that the display rounds away.
    number = f;
    newNumber = true;
    hideOkbutton();
    tell();
}

void Calculator::showHome() { appManager::showPhone(); }
