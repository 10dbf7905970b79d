/*
 * Referees the answers of all question kinds through one shared instance. A right answer goes
 * straight to reset; a wrong one raises the count until the chances run out, which starts the
 * failure routine. Two flags steer that routine: m_failing spans all of it, while failed marks
 * just the wait for the learner's click. Both must be clear for reset to advance the timeline.
 */
#include "assessment/answerManager.h"

#include "assessment/answerList.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "player/playerController.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>

namespace {
answerManager* referee(const char* operation) {
    answerManager* m = answerManager::instance.get();
    if (!m)
        engine::guardFailed(
            fmt::format("answerManager.{} refereed nothing: the level has no answer manager", operation),
            "give one object of the level an answerManager");
    return m;
}

// The chat panel is showing: the chat is the current application and an application is open.
bool chatShowing() { return appManager::currentAppID == 2 && appManager::appOpen; }
} // namespace

void answerManager::describe(engine::ClassBuilder<answerManager>& c) { ENGINE_FIELDS(c, chances); }

void answerManager::awake() {
    if (!instance) instance = this;
}

void answerManager::onDisable() {
    m_failing = false;
    failed = false;
}

void answerManager::shows(const std::string& line) { engine::world().transcript().add("answer", line); }

void answerManager::right(bool goNext) {
    // Played before the instance is looked up, so the learner hears it even in a level without a
    // manager.
    audioManager::rightAnswer();
    if (answerManager* m = referee("right")) m->reset(goNext);
}

bool answerManager::wrong(bool hint, const std::string& choice) {
    answerManager* m = referee("wrong");
    if (!m) {
        if (!choice.empty()) shows("chose " + choice + ": wrong");
        return false;
    }
    if (m->m_failing) {
        engine::log().infof("answerManager.wrong: the question has already failed; {} not counted",
                            choice.empty() ? std::string("the answer") : choice);
        return true;
    }
    ++m->wrongCount;
    if (!choice.empty()) shows(fmt::format("chose {}: wrong ({} of {})", choice, m->wrongCount, m->chances));
    // With 3 chances, the first two wrong answers bring the count to 1 and 2 and return false; the
    // third makes it 3 and falls through to the failure.
    if (m->wrongCount < m->chances) {
        if (hint) uiController::hintAgain();
        audioManager::wrongAnswer();
        return false;
    }
    // Set before the routine starts, so an answer given during its first second already finds the
    // failure pending.
    m->m_failing = true;
    shows("failed");
    m->startRoutine(m->failure());
    return true;
}

engine::Routine answerManager::failure() {
    co_await engine::waitSeconds(1);
    answerList::hideAnswers();
    if (!failedMessage.empty() && !chatShowing()) {
        uiController::showMessage(failedMessage);
        co_await engine::waitSeconds(1);
    }
    failed = true;
    shows("waiting for a click");
    // Despite the true, this does not advance: m_failing and failed are both set. It just zeroes
    // the count and clears the question's panels and game mode.
    reset(true);
    co_await engine::waitUntil([this] { return failed && gameObject().world().input().primaryDown(); });
    uiController::hideMessage();
    failed = false;
    co_await engine::waitSeconds(1.5f);
    gameController::activeView = {};
    // Cleared ahead of the advance, so that whatever moveNext sets off no longer finds a failure
    // pending.
    m_failing = false;
    timeLineController::moveNext();
}

void answerManager::reset(bool goNext) {
    appManager::disableMap(false);
    gameController::PlayingGame(false);
    wrongCount = 0;
    playerController::isPlayerCollision(true);
    uiController::hideAskQuestion();
    uiController::hideAquestion();
    if (!failed && !m_failing && goNext) {
        gameController::activeView = {};
        timeLineController::moveNext();
    }
}
