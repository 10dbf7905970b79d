#pragma once
// The recorder of a checklist, on the parent of the world objects the learner can select
// (`objects`, each a pressable object that tells its parent "pressed", such as audioPress).
// While the list is open it records, for a learner logged in or playing as a guest
// (dataControl::connectionState above 0), each press of the primary button this frame on one of
// `objects` (the pointer's VR_Controller::hitObject; the last match in the list) as that
// object's index plus 1 in the next free slot of `stats` (one slot per object, made with zeros
// when it is created); the same object may be recorded again, and once `stats` is full nothing
// more is. When the checklist finishes it is told "finished": no more selections, and `stats`
// goes to the result record with dataControl::addAnswer(stats, numberOfAnwsers) (right when as
// many selections were recorded as `numberOfAnwsers`).
//
// Choice made here: "finished" records once; a second one is logged and ignored. Presses not
// recorded (offline, after the finish, or with `stats` full) are logged.
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

class checklistData : public engine::Behaviour {
    ENGINE_BEHAVIOUR(checklistData)
public:
    // Authored.
    std::vector<engine::ObjectRef> objects;
    std::int32_t numberOfAnwsers = 0;

    // Run time.
    std::vector<std::int32_t> stats;
    std::int32_t goes = 0;
    bool fin = false;

    static void describe(engine::ClassBuilder<checklistData>& c);
    void awake() override;
    void pressed();
    void finished();
};
