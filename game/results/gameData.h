#pragma once
// The answer collector of a group of multiple-choice buttons: a behaviour on the group's first
// child, whose other children are the buttons. A pressed button sends it "getAnswer" with its
// own object; the collector writes the button's position among its siblings (1 and up) into the
// next free slot of its answer array, once per button, and when the pressed button is the
// correct one hands the array to dataControl::addAnswer with `numberOfAnswers`.
//
// The array is made on the first press, with one slot per button (the group's children but
// this one), all 0. A button is correct when one of its behaviours has the bool field "correct"
// set (read through the class tables, so the collector needs no question kind).
#include "engine/Engine.h"

#include <cstdint>
#include <optional>
#include <vector>

class gameData : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gameData)
public:
    std::int32_t numberOfAnswers = 0; // authored: how many choices a right answer consists of
    // Run time.
    std::optional<std::vector<std::int32_t>> stats; // the answer array of this question
    std::int32_t goes = 0;                          // choices recorded so far (the next free slot)

    static void describe(engine::ClassBuilder<gameData>& c) {
        ENGINE_FIELDS(c, numberOfAnswers);
        ENGINE_MESSAGES(c, getAnswer);
    }
    void getAnswer(engine::ObjectRef go);
};
