#pragma once
// The answer collector of a multiple-choice question in the world: a behaviour on the first
// child of the group whose other children are the question's options (VR_multichoice). Each
// option pressed sends it "getAnswer" with the option's own object.
//
// `stats` is the question's answer array: one slot per option (the group's children minus this
// one), made on the first press and logged as "stats N"; slots fill in press order with the
// options' sibling indices (1 for the first option), each index once, 0 for a slot not used.
// When the pressed option is the correct one, the array goes to the result record with
// dataControl::addAnswer(stats, numberOfAnswers): the question counts as right exactly when the
// number of options recorded equals `numberOfAnswers` (with 1: the correct option came first).
// Presses once the array is full are not recorded (a warning says so).
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

class gameData : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gameData)
public:
    // Authored.
    std::int32_t numberOfAnswers = 0; // choices a right answer consists of

    // Run time.
    std::vector<std::int32_t> stats; // the answer array, made on first use
    std::int32_t goes = 0;           // choices recorded so far (the next free slot)

    static void describe(engine::ClassBuilder<gameData>& c);
    void getAnswer(engine::ObjectRef go);

private:
    bool m_made = false;
};
