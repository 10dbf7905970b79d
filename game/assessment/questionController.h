#pragma once
// A chat question: the behaviour on the question object that a chatMultiChoice step places in
// the current conversation. The question template holds `questionBox`, the bubble that shows the
// question; `answerBox` is the template of one reply (a chat bubble with an answerButton and a
// button bound to the answerButton's "pressed"); `spacer` the gap placed after the replies.
//
// When it starts: the question bubble gets "addMessage" with `question`; `hasHint` is set when
// this object carries a hint step (showHint); the object moves under the current conversation
// (child chatController::currentId of uiController::chatList), followed by one reply per answer
// (reply i is buttons[i], told "addMessage" with answers[i] and wired to this object with id i)
// and a "spacer"; game mode on; the failure message "Correct answer:\n" followed by each answer,
// in the order of `answers`, with "\n" once for each time its index is a right answer.
//
// answerPressed(answer): each occurrence of `answer` in `rightAnswers` turns the reply blue (its
// text white), counts, and calls answerManager::right(false); a reply that is not right turns
// red and goes to the answer manager, and when that fails the question the wrong-answer sound
// plays and the question finishes. Once every right reply is counted the question finishes.
// finished: game mode off; 1 s later the "pop" sound, the replies go, the question is posted as
// the current contact's message and each right reply as the learner's message 0.25 s apart;
// then the question object is destroyed, which ends the chatMultiChoice step.
//
// Choices made here: finished runs once, and once passed or failed the question takes no more
// replies. `failedQuestion` tells the step that the answer manager, not the step, moves on.
// Transcript ("answer"): "question: TEXT", "options: ...", "chose TEXT: right", the answer
// manager's verdict lines and "options hidden" when the replies go; the posts go to "chat".
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class questionController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(questionController)
public:
    // Authored.
    std::string question;
    std::vector<std::string> answers;
    std::vector<std::int32_t> rightAnswers;
    engine::ObjectRef questionBox;
    engine::ObjectRef answerBox;
    engine::ObjectRef spacer;

    // Run time.
    std::vector<engine::ObjectRef> buttons;
    std::int32_t answerCount = 0;
    bool hasHint = false;
    bool failedQuestion = false; // the chances were used up

    static void describe(engine::ClassBuilder<questionController>& c);
    void start() override;
    void answerPressed(std::int32_t answer);
    void finished();

private:
    engine::Routine removal();
    std::string labelOf(std::int32_t answer) const;
    bool m_finished = false;
};
