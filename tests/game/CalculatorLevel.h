#pragma once
// The phone's calculator as a level authors it: on an application panel (whose animator has
// "visible"), the display and memory texts, and a holder of key buttons, each with its
// ButtonSetup (caption and keyboard key) and a click that calls the calculator's key operation;
// the OK key is among them (keyboard "enter"). Keys are named "Key " + caption.
#include "engine/ui/Ui.h"
#include "game/HudLevel.h"
#include "phone/ButtonSetup.h"
#include "phone/Calculator.h"

#include <string>
#include <vector>

namespace calculator_level {

using engine::Object;

struct Key {
    const char* caption;
    const char* keycode;
    const char* message;
    engine::Value argument;
};

// Adds the calculator to `panel`; returns it.
inline Calculator& build(engine::World& w, Object& panel) {
    engine::World::Construction scope(w);
    auto& calc = panel.addComponent<Calculator>();
    calc.outputText = &hud_level::text(w, panel, "Display");
    calc.memoryText = &hud_level::text(w, panel, "Memory");
    Object& holder = hud_level::element(w, &panel, "Keys", {0, -100}, {400, 400});
    calc.buttonHolder = &holder;
    std::vector<Key> keys;
    for (int d = 0; d <= 9; ++d) {
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        keys.push_back({digits[d], digits[d], "NumberPressed", d});
    }
    std::vector<Key> more{{".", ".", "DotPressed", {}},      {"+", "+", "PlusPressed", {}},
                          {"-", "-", "MinusPressed", {}},    {"×", "*", "TimesPressed", {}},
                          {"÷", "/", "DividePressed", {}},   {"=", "=", "EqualsPressed", {}},
                          {"%", "%", "PercentPressed", {}},  {"√", "", "SqrtPressed", {}},
                          {"±", "", "PMPressed", {}},        {"C", "delete", "CPressed", {}},
                          {"CE", "escape", "CEPressed", {}}, {"M+", "", "MPlusPressed", {}},
                          {"M-", "", "MMinusPressed", {}},   {"MR", "", "MRPressed", {}},
                          {"MC", "", "MCPressed", {}},       {"OK", "enter", "OKButtonPressed", {}}};
    keys.insert(keys.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        glm::vec2 at{-150 + 60 * static_cast<float>(i % 6), 150 - 50 * static_cast<float>(i / 6)};
        auto& button = hud_level::button(w, holder, std::string("Key ") + k.caption, at, &panel, k.message);
        button.clickCalls.front().argument = k.argument;
        auto& setup = button.gameObject().addComponent<ButtonSetup>();
        setup.buttonText = k.caption;
        setup.keycode = k.keycode;
        if (std::string(k.caption) == "OK") calc.okbutton = &button.gameObject();
    }
    return calc;
}

// Presses keys by their operations: digits, ". + - * / = %", r √, n ±, c C, E CE, M M+, m M-,
// R MR, X MC, K OK.
inline void press(Calculator& c, const std::string& typed) {
    for (char k : typed) switch (k) {
        case '.':
            c.DotPressed();
            break;
        case '+':
            c.PlusPressed();
            break;
        case '-':
            c.MinusPressed();
            break;
        case '*':
            c.TimesPressed();
            break;
        case '/':
            c.DividePressed();
            break;
        case '=':
            c.EqualsPressed();
            break;
        case '%':
            c.PercentPressed();
            break;
        case 'r':
            c.SqrtPressed();
            break;
        case 'n':
            c.PMPressed();
            break;
        case 'c':
            c.CPressed();
            break;
        case 'E':
            c.CEPressed();
            break;
        case 'M':
            c.MPlusPressed();
            break;
        case 'm':
            c.MMinusPressed();
            break;
        case 'R':
            c.MRPressed();
            break;
        case 'X':
            c.MCPressed();
            break;
        case 'K':
            c.OKButtonPressed();
            break;
        default:
            c.NumberPressed(k - '0');
        }
}

} // namespace calculator_level
