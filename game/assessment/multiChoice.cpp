/*
 * Runs a question whose answers are buttons below this object: start fills the HUD, the failure
 * message and the button texts, pressed turns the selected element into an index, and checkAnswer
 * looks that index up among the right ones. The same index addresses `answers` and
 * `answersButtons`, so their orders have to agree. Passing ends in next and failing in the failure
 * routine; `m_over` is set when either is scheduled.
 */
#include "assessment/multiChoice.h"

#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"

#include <algorithm>
#include <fmt/format.h>

void multiChoice::describe(engine::ClassBuilder<multiChoice>& c) {
    ENGINE_FIELDS(c, question, answers, useImagesInsteadOfAnswers, rightAnswers, failedMessage, hidePhone,
                  hint, hintText);
    ENGINE_MESSAGES(c, pressed);
}

void multiChoice::start() {
    gameController::PlayingGame(true);
    uiController::showAquestion(question);
    if (hint) uiController::showHint(hintText);
    std::string message;
    if (!useImagesInsteadOfAnswers) {
        // Answers {"A", "B", "C"} with right answers {0, 2} build "A, C, " before the authored
        // tail is added. An index outside `answers` is logged and adds nothing.
        for (std::int32_t r : rightAnswers) {
            if (r >= 0 && r < static_cast<std::int32_t>(answers.size()))
                message += answers[static_cast<std::size_t>(r)] + ", ";
            else
                engine::guardFailed(
                    fmt::format("multiChoice on {}: right answer {} is not one of its {} answers",
                                gameObject().path(), r, answers.size()),
                    "list only indices of `answers` in `rightAnswers`");
        }
    }
    answerManager::failedMessage = message + failedMessage;
    appManager::phoneActive(!hidePhone);
    appManager::lockHomeButton = false;

    // The list must be complete before the loop below, since labelOf reaches into it through
    // buttonOf for picture buttons and for buttons beyond the last answer text.
    answersButtons.clear();
    for (engine::ui::Button* b : gameObject().getComponentsInChildren<engine::ui::Button>())
        answersButtons.emplace_back(b);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < answersButtons.size(); ++i) {
        engine::Object& button = answersButtons[i]->gameObject();
        if (!useImagesInsteadOfAnswers) {
            if (i >= answers.size()) {
                engine::guardFailed(fmt::format("multiChoice on {}: button {} ({}) has no answer text",
                                                gameObject().path(), i, button.name()),
                                    "give the question one answer per button, or remove the extra button");
            } else if (auto* text = button.getComponentInChildren<engine::ui::Text>()) {
                text->text = answers[i];
            }
        }
        labels.push_back(labelOf(static_cast<std::int32_t>(i)));
    }
    choices::showOptions(labels);
}

// Falls back in three steps: the answer text, then the button object's name, then "answer N", so a
// transcript line has a label even for an index that matches nothing.
std::string multiChoice::labelOf(std::int32_t answer) const {
    if (!useImagesInsteadOfAnswers && answer >= 0 && answer < static_cast<std::int32_t>(answers.size()))
        return answers[static_cast<std::size_t>(answer)];
    if (engine::Object* b = buttonOf(answer)) return b->name();
    return "answer " + std::to_string(answer);
}

// Null covers both an index outside the collected buttons and a button that no longer resolves, so
// callers have one case to check.
engine::Object* multiChoice::buttonOf(std::int32_t answer) const {
    if (answer < 0 || answer >= static_cast<std::int32_t>(answersButtons.size())) return nullptr;
    engine::ui::Button* b = answersButtons[static_cast<std::size_t>(answer)].get();
    return b ? &b->gameObject() : nullptr;
}

void multiChoice::pressed() {
    auto* es = engine::ui::EventSystem::current();
    engine::Object* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) {
        engine::guardFailed(
            fmt::format("multiChoice on {} took no answer: no UI element is selected", gameObject().path()),
            "bind the answer buttons' clicks to \"pressed\"");
        return;
    }
    // A sibling index counts all children of the parent, not just buttons. A caption placed before
    // the first button would make that button report 1 instead of 0.
    checkAnswer(selected->siblingIndex());
}

void multiChoice::checkAnswer(std::int32_t answer) {
    if (m_over) {
        engine::log().infof("multiChoice on {}: the question is over; answer {} ignored", gameObject().path(),
                            answer);
        return;
    }
    engine::Object* button = buttonOf(answer);
    if (std::find(rightAnswers.begin(), rightAnswers.end(), answer) != rightAnswers.end()) {
        ++rightCount;
        if (button)
            choices::paint(button, choices::blue,
                           useImagesInsteadOfAnswers ? std::nullopt : std::optional(choices::white));
        else
            engine::guardFailed(
                fmt::format("multiChoice on {}: right answer {} has no button", gameObject().path(), answer),
                "give the question one button per answer");
        answerManager::shows("chose " + labelOf(answer) + ": right");
        // With right answers {0, 2}, pressing 0 gives a count of 1 and leaves the question open;
        // pressing 2 gives 2 and passes it.
        if (rightCount == static_cast<std::int32_t>(rightAnswers.size())) {
            // Set before the delayed call, so a press within the 0.5 s is turned away and cannot
            // schedule next a second time.
            m_over = true;
            invoke(&multiChoice::next, 0.5f);
        }
        return;
    }
    choices::paint(button, choices::red);
    // True means the question has failed. On false nothing else changes here, and the learner can
    // press again.
    if (answerManager::wrong(hint, labelOf(answer))) {
        m_over = true;
        startRoutine(failure());
    }
}

engine::Routine multiChoice::failure() {
    audioManager::wrongAnswer();
    co_await engine::waitSeconds(1);
    // The parent is looked up after the wait, so no raw pointer to the panel is held across the
    // suspension.
    if (engine::Object* panel = gameObject().parent()) {
        answerManager::shows("options hidden");
        panel->setActive(false);
    }
}

void multiChoice::next() {
    // The panel's line comes before the next step's.
    engine::Object* panel = gameObject().parent();
    if (panel) answerManager::shows("options hidden");
    answerManager::right(true);
    if (panel) panel->setActive(false);
}
