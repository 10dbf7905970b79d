#pragma once
// What ends a timeline step, by the behaviour classes on it: the table behind `play --graph`.
//
// The field tables say where a step may jump (fields marked `nameOf = "step-template"`), but not
// what fires the move: a press, a timer, an arrival, a question, a speech line. Each class that
// ends the step it sits on (or that moves the timeline for others) has an entry here, which reads
// the behaviour's authored fields and lists its ways out. A class that calls the timeline's moves
// or has a jump field and no entry fails tests/play's StepEndsTest, so a new step kind is listed
// the day it lands.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Behaviour;
}

namespace play {

struct StepEnd {
    std::string trigger;      // "press on Roy", "timer 10 s", "arrival at Desk", "question", "speech ends"
    std::string jumpTo;       // the step it jumps to; empty: the next step
    bool leavesLevel = false; // it leaves the level instead (loads "startup")
};

struct StepClass {
    // False for a class that moves the timeline for the steps of others and never sits on a
    // step (the answer manager, a character's movement, the timeline itself).
    bool onSteps = true;
    std::function<std::vector<StepEnd>(const engine::Behaviour&)> ends;
};

// The entry of `className`, or null when it has none (it does not end steps).
const StepClass* stepClass(std::string_view className);
// Every class with an entry.
std::vector<std::string> stepClassNames();

} // namespace play
