#pragma once
// A chat question step: when it starts it creates the question object from the `question`
// template (which holds a questionController), names it "question" and puts it at the end of the
// current conversation (chatController::chatList[currentId]), sets the phone's home-button lock
// to `lockHomeButton` and opens the chat (appManager::openApp(2)). As soon as the question object
// no longer exists it moves the timeline on, once.
//
// Choice made here: a failed chat question advances once, at the answer manager's click after
// the failure; the step then does not move on when the question object goes. Without a
// question template nothing is asked and the step moves on (logged).
#include "engine/Engine.h"

class chatMultiChoice : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatMultiChoice)
public:
    // Authored.
    engine::ObjectRef question; // the question template
    bool lockHomeButton = true;

    // Run time.
    engine::ObjectRef go; // the question object

    static void describe(engine::ClassBuilder<chatMultiChoice>& c);
    void start() override;
    void update() override;

private:
    bool m_failed = false; // the question object said its chances were used up
    bool m_done = false;
};
