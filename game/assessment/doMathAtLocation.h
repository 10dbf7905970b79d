#pragma once
// A calculation task at a map destination: the object sits at the destination and has a child
// named "Camera" with a camera. Idle until told "activate" (the destination step sends it), it
// then listens for the arrival (goLocation::onArrive); an arrival less than 1.5 units from it
// starts the task: `hasHint` when this object carries a hint step, the home-button lock from
// `lockHomeButton`, the calculator opened (application 0), the map disabled as `disableMap` says,
// the game camera's camera disabled and the one on "Camera" enabled (the view stays there until
// a later step changes it), and it listens for the calculator's number instead of arrivals.
//
// The number is compared exactly with `answer`. A right one: answerManager::right(true) (sound,
// reset, the timeline moves on), no more numbers, and 0.5 s later "rightAnswerUpdate" to this
// object. A wrong one goes to the answer manager; when that fails the question, it takes no more
// numbers.
//
// Choices made here: "activate" twice still listens once, so one arrival starts the task once and
// one OK counts once. On arrival the failure message becomes the answer followed by " was the
// right answer." (the previous question's message would be wrong here). After a wrong number the
// answer manager still allows, the calculator opens again 2.5 s later (as askQuestion asks
// again), so a learner whose phone is put away is not left without it. A missing "Camera" child
// or game camera is logged and skipped. Transcript ("answer"): "chose NUMBER: right" and the
// answer manager's lines.
#include "engine/Engine.h"

#include <glm/vec3.hpp>

class doMathAtLocation : public engine::Behaviour {
    ENGINE_BEHAVIOUR(doMathAtLocation)
public:
    // Authored.
    float answer = 0;
    bool lockHomeButton = false;
    bool disableMap = true;

    // Run time.
    bool hasHint = false;

    static void describe(engine::ClassBuilder<doMathAtLocation>& c);
    void activate();
    void onArrive(glm::vec3 dest);
    void calcResult(float calc);
    void sendRight();
    void openCalc();
    void onDestroy() override;

private:
    void listenForArrival(bool on);
    void listenForNumbers(bool on);
    bool m_arrivals = false;
    bool m_numbers = false;
};
