#pragma once
// The answer list: a small HUD list of the answers the learner has picked in a multiple-selection
// game. Rows are copies of the authored row template `answer` (kept outside the list): a row's
// first child carries the animator with "visible", and that child's first child holds the text.
//
// The first list created while none is live takes `instance`; the static operations act on it
// and do nothing without one. The list deactivates its own object before its first frame; the
// first addAnswer activates it again. hideAnswers acts only on an active list: 1.5 s later every
// row's "visible" goes false, and 0.5 s after that the list is deactivated (the rows stay until
// clearAnswers removes them).
//
// Transcript ("answer"): "listed: TEXT" for each row added, "list hidden", "list cleared".
#include "engine/Engine.h"

#include <string>

class answerList : public engine::Behaviour {
    ENGINE_BEHAVIOUR(answerList)
public:
    engine::ObjectRef answer; // authored: the row template

    static inline engine::Ref<answerList> instance;
    ENGINE_RESET(instance);

    static void describe(engine::ClassBuilder<answerList>& c);
    void awake() override;
    void start() override;

    static void addAnswer(const std::string& txt);
    static void hideAnswers();
    static void clearAnswers();

private:
    engine::Routine hide();
};
