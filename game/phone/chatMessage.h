#pragma once
// A chat bubble: its child 0 holds the text element. "addMessage" with a string writes the
// text; a bubble created for a character, for the learner or as a reply button of a chat
// question all carry one. Partial: the bubble's size joins it with the phone subsystem.
#include "engine/Engine.h"

#include <string>

class chatMessage : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatMessage)
public:
    static void describe(engine::ClassBuilder<chatMessage>& c);
    void addMessage(std::string mess);
};
