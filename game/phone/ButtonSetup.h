#pragma once
// A calculator key's set-up: before its first frame and every frame after, the key's child
// named "Text" shows `buttonText`; `keycode` is the keyboard key (an engine key name, as
// Input::keyDown takes it: "0" to "9", ".", "+", "-", "*", "/", "=", "%", "enter", ...) that
// clicks this key while the calculator shows (Calculator). A key without a "Text" child shows
// nothing and still works.
#include "engine/Engine.h"

#include <string>

class ButtonSetup : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ButtonSetup)
public:
    std::string buttonText;
    std::string keycode;

    static void describe(engine::ClassBuilder<ButtonSetup>& c) { ENGINE_FIELDS(c, buttonText, keycode); }
    void start() override { showText(); }
    void update() override { showText(); }

private:
    void showText();
};
