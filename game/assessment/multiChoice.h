#pragma once
// A multiple-choice question on a panel: one step behaviour on the object that holds the
// answer buttons, inside the question panel (its parent). The buttons are this object's
// descendants in the order of `answers`, each the child of one parent, so that a button's
// sibling index is its answer index; every button's click is bound to "pressed".
//
// When it starts: game mode on, the question in the HUD caption, the hint (with `hint`), the
// failure message (each right answer's text followed by ", ", in the order of `rightAnswers`,
// then `failedMessage`; the tail alone with pictures), the phone shown unless `hidePhone`, the
// home button unlocked; then the active buttons below it are collected and, unless the buttons
// show pictures, button i gets answers[i].
//
// pressed: the answer is the sibling index of the UI element the event system has selected. A
// right answer turns its button's image blue (its text white) and counts; once the count reaches
// the number of right answers (a right button pressed twice counts twice), the answer manager's
// right(true) follows 0.5 s later and the panel is deactivated. A wrong answer turns the image
// red and goes to the answer manager; when that fails the question, the wrong-answer sound
// plays and the panel is deactivated 1 s later (the answer manager shows the message and moves
// on after the click).
//
// Choices made here: once passed or failed the question takes no more presses. A press with
// nothing selected, more buttons than answers and a right index without a button are logged
// and skipped. Transcript ("answer"): "options: ..." when it starts, "chose TEXT: right" (for a
// picture button its object's name), the answer manager's verdict lines, and "options hidden"
// when the panel goes.
#include "engine/Engine.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <string>
#include <vector>

class multiChoice : public engine::Behaviour {
    ENGINE_BEHAVIOUR(multiChoice)
public:
    // Authored.
    std::string question;
    std::vector<std::string> answers;
    bool useImagesInsteadOfAnswers = false;
    std::vector<std::int32_t> rightAnswers;
    std::string failedMessage = " was the right answer.";
    bool hidePhone = true;
    bool hint = false;
    std::string hintText;

    // Run time.
    std::vector<engine::Ref<engine::ui::Button>> answersButtons;
    std::int32_t rightCount = 0;

    static void describe(engine::ClassBuilder<multiChoice>& c);
    void start() override;

    void pressed();
    void checkAnswer(std::int32_t answer);
    void next();

private:
    engine::Routine failure();
    std::string labelOf(std::int32_t answer) const;
    engine::Object* buttonOf(std::int32_t answer) const;
    bool m_over = false; // passed or failed
};
