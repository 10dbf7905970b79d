/*
 * Runs a calculation task as a chain of subscriptions: activate listens for arrivals, a near
 * enough arrival swaps that for calculator numbers, and a right number or a failed question ends
 * the listening. `m_numbers` also tells the delayed openCalc whether the task still wants input.
 */
#include "assessment/doMathAtLocation.h"

#include "assessment/answerManager.h"
#include "assessment/askQuestion.h"
#include "engine/Camera.h"
#include "engine/Guard.h"
#include "flow/gameController.h"
#include "hud/tools.h"
#include "phone/Calculator.h"
#include "phone/appManager.h"
#include "phone/goLocation.h"
#include "timeline/showHint.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

void doMathAtLocation::describe(engine::ClassBuilder<doMathAtLocation>& c) {
    ENGINE_FIELDS(c, answer, lockHomeButton, disableMap);
    ENGINE_MESSAGES(c, activate, sendRight, openCalc);
}

void doMathAtLocation::listenForArrival(bool on) {
    engine::keepSubscribed(goLocation::onArrive, this, &doMathAtLocation::onArrive, on, m_arrivals);
}

void doMathAtLocation::listenForNumbers(bool on) {
    engine::keepSubscribed(Calculator::onCalc, this, &doMathAtLocation::calcResult, on, m_numbers);
}

// The events belong to other classes and can be raised after this object is gone, so whichever
// subscription is held is dropped here.
void doMathAtLocation::onDestroy() {
    listenForArrival(false);
    listenForNumbers(false);
}

void doMathAtLocation::activate() { listenForArrival(true); }

void doMathAtLocation::onArrive(glm::vec3 dest) {
    // An arrival 1 unit off on two axes is about 1.41 away and starts the task; one 2 units away
    // is ignored and the listening goes on.
    if (glm::distance(dest, transform().position()) >= 1.5f) return;
    hasHint = gameObject().getComponent<showHint>() != nullptr;
    appManager::lockHomeButton = lockHomeButton;
    appManager::openApp(0);
    appManager::disableMap(disableMap);
    listenForArrival(false);
    listenForNumbers(true);
    answerManager::failedMessage = askQuestion::general(answer) + " was the right answer.";
    engine::Object* game = gameController::gameCamera.get();
    if (auto* camera = game ? game->getComponent<engine::Camera>() : nullptr) camera->setEnabled(false);
    engine::Object* view = tools::getChild(&gameObject(), "Camera");
    if (auto* camera = view ? view->getComponent<engine::Camera>() : nullptr)
        camera->setEnabled(true);
    else
        engine::guardFailed(
            fmt::format("doMathAtLocation on {}: no camera on a child named \"Camera\"", gameObject().path()),
            "give the task's object a child named \"Camera\" with a camera");
}

void doMathAtLocation::calcResult(float calc) {
    const std::string number = fmt::format("{}", calc);
    // There is no tolerance: with `answer` 12.5, a result of 12.49 is wrong.
    if (calc != answer) {
        if (answerManager::wrong(hasHint, number))
            listenForNumbers(false);
        else
            invoke(&doMathAtLocation::openCalc, 2.5f);
        return;
    }
    answerManager::shows("chose " + number + ": right");
    answerManager::right(true);
    // Dropped before the 0.5 s wait below, so another number entered in that time is not judged.
    listenForNumbers(false);
    invoke(&doMathAtLocation::sendRight, 0.5f);
}

void doMathAtLocation::openCalc() {
    // The question may have been answered or failed during the 2.5 s wait; the calculator then
    // stays as it is.
    if (m_numbers) appManager::openApp(0);
}

void doMathAtLocation::sendRight() { gameObject().sendMessage("rightAnswerUpdate"); }
