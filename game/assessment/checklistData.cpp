/*
 * Records the learner's selections in the order they are pressed and hands them over together.
 * awake sizes `stats` from `objects`, pressed fills it and finished passes it on, so awake has to
 * come first. `goes` is both the number of selections recorded and the index of the next free
 * slot.
 */
#include "assessment/checklistData.h"

#include "engine/World.h"
#include "player/VR_Controller.h"
#include "results/dataControl.h"

void checklistData::describe(engine::ClassBuilder<checklistData>& c) {
    ENGINE_FIELDS(c, objects, numberOfAnwsers);
    ENGINE_MESSAGES(c, pressed, finished);
}

void checklistData::awake() {
    stats.assign(objects.size(), 0);
    goes = 0;
}

void checklistData::pressed() {
    if (fin || !gameObject().world().input().primaryDown()) return;
    auto& log = gameObject().world().log();
    if (dataControl::connectionState <= 0) {
        log.infof("checklistData on {}: a selection not recorded: not logged in and no online guest",
                  gameObject().path());
        return;
    }
    engine::Object* hit = VR_Controller::hitObject.get();
    std::int32_t index = -1;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (hit && objects[i].get() == hit) index = static_cast<std::int32_t>(i);
    // An index is found only with a non-null `hit`, so the uses of `hit` below need no test.
    if (index < 0) return;
    if (goes >= static_cast<std::int32_t>(stats.size())) {
        log.infof("checklistData on {}: {} not recorded: every slot is used", gameObject().path(),
                  hit->name());
        return;
    }
    // A first press on the third object (index 2) writes 3 to slot 0; 0 is left to mean an unused
    // slot.
    stats[static_cast<std::size_t>(goes++)] = index + 1;
    log.infof("checklistData on {}: selected {}", gameObject().path(), hit->name());
}

void checklistData::finished() {
    if (fin) {
        gameObject().world().log().infof("checklistData on {}: finished again; recorded once",
                                         gameObject().path());
        return;
    }
    fin = true;
    dataControl::addAnswer(stats, numberOfAnwsers);
}
