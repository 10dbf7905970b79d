#pragma once
// A chat bubble: its child 0 holds the text element. addMessage (also the message "addMessage"
// with a string) writes the text and sizes the bubble from the HUD's chat layout values, with n
// the number of characters (not bytes) and W = uiController::maxMessageWidth:
//   width  = chatMargin + charWidth × n while n < W, otherwise the bubble's own width;
//   height = chatBaseHeight + chatLineHeight × (n ÷ W, rounded down);
// and scale 1. Bubbles of characters, of the learner and the reply buttons of chat questions
// all carry one. playerMessage also gives the learner's row that height, keeping its width.
// With no width per line (W 0 or less) every message is one line (logged).
#include "engine/Engine.h"

#include <string>

class chatMessage : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatMessage)
public:
    static void describe(engine::ClassBuilder<chatMessage>& c);
    void addMessage(std::string mess);
    void playerMessage(engine::Object* pmessage, std::string mess);

private:
    // chatBaseHeight + chatLineHeight × the extra lines of a message of `n` characters.
    static float height(std::size_t n);
};
