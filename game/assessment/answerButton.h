#pragma once
// A chat reply button of a chat question: its click (bound to "pressed") sends "answerPressed"
// with `id`, the reply's index in its question's answers, to the `question` object, then makes
// the button on this object (or below it) non-interactable. A reply is sent once: later presses
// do nothing.
#include "engine/Engine.h"

#include <cstdint>

class answerButton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(answerButton)
public:
    engine::ObjectRef question; // the object to notify
    std::int32_t id = 0;        // the reply's index

    static void describe(engine::ClassBuilder<answerButton>& c);
    void pressed();

private:
    bool m_sent = false;
};
