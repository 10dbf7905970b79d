/*
 * Runs one tick-box question from the creation of its panel until the panel slides out. Changes
 * enter through pressed, which judges the box and, once the question is decided, starts a routine:
 * completion after the last right box, or reveal and then completion after a failure. m_over is
 * set before either routine starts, so later presses cannot start a second one.
 */
#include "assessment/toggleBoxes.h"

#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "characters/audioManager.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/Selectable.h"
#include "flow/gameController.h"
#include "hud/uiController.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {
// Compares object identity, not names. A null object would match an empty reference, which is why
// pressed tests the box for null first.
bool among(const std::vector<engine::ObjectRef>& list, const engine::Object* o) {
    return std::any_of(list.begin(), list.end(), [o](const engine::ObjectRef& r) { return r.get() == o; });
}

// Empty references are skipped, so the result can be shorter than the list passed in.
std::vector<std::string> labels(const std::vector<engine::ObjectRef>& boxes) {
    std::vector<std::string> out;
    for (auto& r : boxes)
        if (engine::Object* o = r.get()) out.push_back(choices::label(*o));
    return out;
}

// Colours the picture of a box's first child.
void colour(engine::Object& box, const glm::vec4& c) { choices::paint(box.child(0), c); }
} // namespace

void toggleBoxes::describe(engine::ClassBuilder<toggleBoxes>& c) {
    ENGINE_FIELDS(c, question, ticks, rightAnswers, failedMessage, hint, hintText, answerCount);
    ENGINE_MESSAGES(c, pressed);
}

void toggleBoxes::awake() {
    if (hint) uiController::showHint(hintText);
    gameController::PlayingGame(true);
    audioManager::slide();
    if (!question.empty()) uiController::showAquestion(question);
    // This text is shared by every question through a static member, so the panel created last
    // decides it.
    answerManager::failedMessage = failedMessage;
    choices::showOptions(labels(ticks));
}

void toggleBoxes::pressed() {
    auto* es = engine::ui::EventSystem::current();
    engine::Object* box = es ? es->currentSelectedGameObject() : nullptr;
    auto* toggle = box ? box->getComponent<engine::ui::Toggle>() : nullptr;
    if (!box || !among(ticks, box) || m_over) {
        engine::log().infof("toggleBoxes on {}: {} ignored", gameObject().path(),
                            !box                 ? std::string("a change with nothing selected")
                            : !among(ticks, box) ? box->name() + ", not one of its boxes,"
                                                 : box->name() + " after the end");
        return;
    }
    // A box that was already judged is no longer interactable and stops here, so a right box
    // cannot be counted twice.
    if (!toggle || !toggle->interactable()) return;
    const std::string label = choices::label(*box);
    toggle->setInteractable(false);
    if (among(rightAnswers, box)) {
        ++answerCount;
        audioManager::clicked();
        answerManager::shows("chose " + label + ": right");
        // With three right answers and a count starting at 0, the third right box makes 3 == 3 and
        // ends the question, in whatever order they were ticked.
        if (answerCount == static_cast<std::int32_t>(rightAnswers.size())) {
            m_over = true;
            for (auto& r : ticks)
                if (auto* t = r.get() ? r->getComponent<engine::ui::Toggle>() : nullptr)
                    t->setInteractable(false);
            startRoutine(completion(false));
        }
        return;
    }
    colour(*box, choices::red);
    // While this returns false the question stays open: the box remains red and locked, and the
    // learner can go on with the others.
    if (answerManager::wrong(hint, label)) {
        m_over = true;
        startRoutine(reveal());
    }
}

engine::Routine toggleBoxes::reveal() {
    co_await engine::waitSeconds(1);
    for (auto& r : ticks)
        if (engine::Object* box = r.get()) {
            if (auto* t = box->getComponent<engine::ui::Toggle>()) {
                t->setInteractable(false);
                // Changed without notification, so that the reveal does not come back through
                // pressed as if the learner had done it.
                t->setIsOnWithoutNotify(false);
            }
            colour(*box, choices::red);
        }
    // Must follow the loop above: the right boxes are among those just unticked and reddened, and
    // this pass overrides that.
    for (auto& r : rightAnswers)
        if (engine::Object* box = r.get()) {
            if (auto* t = box->getComponent<engine::ui::Toggle>()) t->setIsOnWithoutNotify(true);
            colour(*box, choices::white);
        }
    answerManager::shows(fmt::format("revealed: {}", fmt::join(labels(rightAnswers), ", ")));
    co_await engine::waitUntil([this] { return gameObject().world().input().primaryDown(); });
    startRoutine(completion(true));
}

engine::Routine toggleBoxes::completion(bool failed) {
    // A failed question has already waited for the learner's press in reveal, so only a passed one
    // pauses here.
    if (!failed) co_await engine::waitSeconds(1);
    engine::ui::setVisible(gameObject(), false);
    audioManager::slide();
    answerManager::shows("options hidden");
    co_await engine::waitSeconds(1);
    gameController::PlayingGame(false);
    if (!failed) answerManager::right(true);
    gameObject().sendMessage("rightAnswerUpdate");
}
