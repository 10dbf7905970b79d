/*
 * Runs a game of clicking the right objects, gated by `arrived` and `complete`. It starts by an
 * arrival after activate, by startGame directly or by instantStart; startGame resets the round and
 * makes this object the candidates' `reciever`, so their presses come back through selected. Right
 * picks raise `answerCount` until it equals the length of `rightAnswers`, and the completion
 * routine then hands over to the answer manager.
 */
#include "assessment/multipleSelection.h"

#include "assessment/answerList.h"
#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "assessment/objectClicked.h"
#include "characters/audioManager.h"
#include "engine/Camera.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/tools.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "phone/goLocation.h"
#include "player/playerController.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glm/geometric.hpp>

namespace {
// References that do not resolve are skipped, so the result can be shorter than the input and its
// positions need not match.
std::vector<std::string> names(const std::vector<engine::ObjectRef>& objects) {
    std::vector<std::string> out;
    for (auto& r : objects)
        if (engine::Object* o = r.get()) out.push_back(o->name());
    return out;
}
} // namespace

void multipleSelection::describe(engine::ClassBuilder<multipleSelection>& c) {
    ENGINE_FIELDS(c, question, objects, rightAnswers, failedMessage, removeOnSelection, hidePhone,
                  lockHomeButton, disableMap, answerCount, arrived, hint, hintText, complete,
                  useCameraOnInstantStart);
    ENGINE_MESSAGES(c, activate, startGame, instantStart, selected);
}

void multipleSelection::awake() { arrived = true; }

// The arrival event is shared and can outlive this object, so the subscription is dropped before
// the object goes.
void multipleSelection::onDestroy() { listen(false); }

void multipleSelection::listen(bool on) {
    engine::keepSubscribed(goLocation::onArrive, this, &multipleSelection::onArrive, on, m_listening);
}

void multipleSelection::activate() {
    // Picks are refused from here until startGame sets the flag again.
    arrived = false;
    useCameraOnInstantStart = true;
    listen(true);
}

void multipleSelection::onArrive(glm::vec3 dest) {
    // The limit is strict and measured in three dimensions: 0.9 units away starts the game,
    // exactly 1 does not, and a height difference counts too.
    if (glm::distance(dest, transform().position()) < 1.0f) startGame();
}

void multipleSelection::instantStart(bool useCameras) {
    arrived = true;
    // Has to precede startGame, which reads the flag to decide on the camera switch.
    useCameraOnInstantStart = useCameras;
    startGame();
}

void multipleSelection::startGame() {
    // Unsubscribing first keeps a later arrival nearby from restarting the round and clearing the
    // count.
    listen(false);
    appManager::phoneActive(!hidePhone);
    for (auto& r : objects)
        if (engine::Object* o = r.get())
            if (auto* c = o->getComponent<objectClicked>()) c->reciever = &gameObject();
    uiController::showAquestion(question);
    if (auto* camera = gameObject().getComponentInChildren<engine::Camera>()) {
        camera->setEnabled(true);
        gameController::activeView = camera;
    }
    complete = false;
    answerCount = 0;
    arrived = true;
    if (hint) uiController::showHint(hintText);
    appManager::lockHomeButton = lockHomeButton;
    appManager::disableMap(disableMap);
    if (useCameraOnInstantStart) {
        engine::Object* game = gameController::gameCamera.get();
        if (auto* camera = game ? game->getComponent<engine::Camera>() : nullptr) camera->setEnabled(false);
        engine::Object* own = tools::getChild(&gameObject(), "Camera");
        if (auto* camera = own ? own->getComponent<engine::Camera>() : nullptr) camera->setEnabled(true);
    }
    gameController::PlayingGame(true);
    playerController::isPlayerCollision(false);
    // A `failedMessage` of "Answer:" with right objects A and B gives "Answer: A, B."
    answerManager::failedMessage =
        failedMessage + " " + fmt::format("{}", fmt::join(names(rightAnswers), ", ")) + ".";
    choices::showOptions(names(objects));
}

// Without a `reciever` a candidate ignores presses and keeps its colliders on. The next startGame
// attaches the candidates again.
void multipleSelection::detach() {
    for (auto& r : objects)
        if (engine::Object* o = r.get())
            if (auto* c = o->getComponent<objectClicked>()) c->reciever = {};
}

void multipleSelection::selected(engine::ObjectRef go) {
    engine::Object* pick = go.get();
    if (!pick) return;
    if (!arrived || complete) {
        engine::log().infof("multipleSelection on {}: not playing; {} ignored", gameObject().path(),
                            pick->name());
        return;
    }
    // Matching is by name, so the clicked candidate and the right object may be two different
    // objects; the right one, not the pick, is shown or hidden below.
    engine::Object* right = nullptr;
    for (auto& r : rightAnswers)
        if (engine::Object* o = r.get(); o && o->name() == pick->name()) {
            right = o;
            break;
        }
    if (right) {
        right->setActive(!removeOnSelection);
        ++answerCount;
        audioManager::clicked();
        answerManager::shows("chose " + pick->name() + ": right");
        answerList::addAnswer(pick->name());
    } else if (answerManager::wrong(hint, pick->name())) {
        audioManager::wrongAnswer();
        detach();
    }
    // The target is the length of the list, including entries that do not resolve. With three
    // entries, the third counted pick completes the game.
    if (answerCount == static_cast<std::int32_t>(rightAnswers.size())) {
        // Set before the routine starts, so picks made during its waits are refused and it is not
        // started twice.
        complete = true;
        startRoutine(completion());
    }
}

// The two waits add up: the answer list hides 1 s after the last pick, and the timeline moves on 3
// s after it.
engine::Routine multipleSelection::completion() {
    detach();
    co_await engine::waitSeconds(1);
    answerList::hideAnswers();
    co_await engine::waitSeconds(2);
    // Before the move: the next step may hide the game, and the message would be lost.
    gameObject().sendMessage("rightAnswerUpdate");
    answerManager::right(true);
}
