#pragma once
// A question of check boxes on a HUD panel (the panel's animator has "visible"): the learner
// ticks the right boxes (`rightAnswers` among `ticks`); a wrong box turns red and counts against
// the answer manager's chances; when they are used up the right boxes are shown. Each box's
// change is bound to "pressed"; a box's first child carries the picture coloured red (wrong) or
// white (right).
//
// When the panel is created: the hint (with `hint`), game mode on, the "slide" sound, `question`
// as the HUD caption unless it is empty (the caption is left as it is), and `failedMessage` as
// the failure message. pressed: the box the event system has selected, if it is one of `ticks`
// and interactable: a right one becomes non-interactable, counts and plays the "clicked" sound,
// and the last one makes every box non-interactable and completes the question 1 s later. A
// wrong one turns red, becomes non-interactable and goes to the answer manager; when that fails
// the question, the reveal follows 1 s later: every box non-interactable, unticked and red, then
// the right ones ticked and white; the next press completes the question as failed. Completion:
// the panel's "visible" goes false with the "slide" sound, 1 s later game mode goes off, a passed
// question calls answerManager::right(true) (sound, reset, the timeline moves on), and either way
// "rightAnswerUpdate" goes to the panel's object; after a failure the answer manager moves on
// after the learner's click. The panel stays active, hidden, until its step ends.
//
// Choices made here: nothing selected, a selection that is none of `ticks` and presses after the
// question is passed or failed are ignored (logged). Transcript ("answer"): "options: BOX, ..."
// when it appears, "chose BOX: right", the answer manager's verdicts, "revealed: BOX, ..." and
// "options hidden" when the panel slides out.
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class toggleBoxes : public engine::Behaviour {
    ENGINE_BEHAVIOUR(toggleBoxes)
public:
    // Authored.
    std::string question;
    std::vector<engine::ObjectRef> ticks;
    std::vector<engine::ObjectRef> rightAnswers;
    std::string failedMessage;
    bool hint = false;
    std::string hintText;
    std::int32_t answerCount = 0;

    static void describe(engine::ClassBuilder<toggleBoxes>& c);
    void awake() override;
    void pressed();

private:
    engine::Routine reveal();
    engine::Routine completion(bool failed);
    bool m_over = false;
};
