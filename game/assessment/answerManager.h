#pragma once
// The answer manager: the level's single referee for question steps. Every question kind
// reports each right and wrong answer to it; it counts wrong answers against `chances`, plays
// the right- and wrong-answer sounds, shows the hint again after a wrong answer, runs the
// failure sequence when the chances are used up, and ends a question (reset): the phone's map
// usable again, the game mode off, the count zeroed, player collisions on, the HUD question
// panels hidden, and the timeline advanced where asked.
//
// The first manager created while none is live takes `instance`; the static operations act on
// it (without one they log a warning and change nothing but the sound). `failedMessage` is set
// by each question kind when it starts; an empty one shows no message.
//
// Failure sequence, from the wrong answer that uses the last chance: after 1 s the answer list
// hides; unless the message is empty or the chat is showing (the current application is the
// chat, 2, and an application is open) the message shows and 1 s passes; then `failed` is set
// ("waiting for a click") and the question is reset without advancing. The first press of the
// primary button after that hides the message and clears `failed`; 1.5 s later the view goes
// back to the game camera and the timeline moves on once.
//
// Choices made here: one failure sequence runs at a time. From the failing answer until its
// advance the failure is pending: a further wrong answer is neither counted nor starts a second
// sequence (wrong returns true), and a right answer plays its sound and resets but never
// advances, so the question's step is not skipped.
//
// Transcript ("answer"): "chose CHOICE: wrong (N of CHANCES)" for a wrong answer given with its
// choice, "failed" when the chances are used up, "waiting for a click" when the click is awaited.
// The question kinds write their options and right choices there too (shows).
#include "engine/Engine.h"

#include <cstdint>
#include <string>

class answerManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(answerManager)
public:
    std::int32_t wrongCount = 0; // wrong answers given in the current question
    std::int32_t chances = 3;    // authored: wrong answers that fail a question
    bool failed = false;         // a failure sequence waits for the learner's click

    static inline engine::Ref<answerManager> instance;
    ENGINE_RESET(instance);
    static inline std::string failedMessage;
    ENGINE_RESET(failedMessage);

    static void describe(engine::ClassBuilder<answerManager>& c);
    void awake() override;
    // A failure sequence cut short (the manager's object deactivated) leaves nothing pending.
    void onDisable() override;

    // The right-answer sound, then reset(goNext) on the instance.
    static void right(bool goNext);
    // Counts a wrong answer; true when the question is now failed (the failure sequence has
    // started, or one is pending). Before the last chance: the hint again (with `hint`) and the
    // wrong-answer sound; on the last, neither. With `choice`, writes "chose CHOICE: wrong (N of
    // CHANCES)" first.
    static bool wrong(bool hint, const std::string& choice = {});
    // Ends the question; advances the timeline only when `goNext` and no failure is pending.
    void reset(bool goNext);

    // True from a question's failing answer until the failure sequence has moved on.
    bool failurePending() const { return m_failing; }
    // Writes a line to the transcript's "answer" channel.
    static void shows(const std::string& line);

private:
    engine::Routine failure();
    bool m_failing = false;
};
