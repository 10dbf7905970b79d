/*
 * Turns presses on a question's options into one answer array and hands it to the result record
 * when the pressed option is the correct one.
 */
#include "results/gameData.h"

#include "assessment/VR_multichoice.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "results/dataControl.h"

#include <algorithm>
#include <fmt/format.h>

void gameData::describe(engine::ClassBuilder<gameData>& c) {
    ENGINE_FIELDS(c, numberOfAnswers);
    ENGINE_MESSAGES(c, getAnswer);
}

void gameData::getAnswer(engine::ObjectRef go) {
    engine::Object* option = go.get();
    engine::Object* group = gameObject().parent();
    if (!option || !group) {
        engine::guardFailed(fmt::format("gameData.getAnswer on {} recorded nothing: {}", gameObject().path(),
                                        option ? "it has no group of options" : "no option was given"),
                            "put the recorder first in the group of options, which send it their own object");
        return;
    }
    if (!m_made) {
        // A group of four children, the recorder and three options, gives three slots, all 0.
        stats.assign(group->childCount() - 1, 0);
        m_made = true;
        engine::log().infof("stats {}", stats.size());
    }
    const std::int32_t id = option->siblingIndex();
    // A repeated press takes no new slot, so it cannot raise the count that getResult checks.
    if (std::find(stats.begin(), stats.end(), id) == stats.end()) {
        if (goes >= 0 && goes < static_cast<std::int32_t>(stats.size()))
            stats[static_cast<std::size_t>(goes++)] = id;
        else
            engine::guardFailed(
                fmt::format("gameData on {}: no free slot for option {}", gameObject().path(), id),
                "keep only the recorder and the question's options in the group");
    }
    const auto* choice = option->getComponent<VR_multichoice>();
    // With numberOfAnswers 1, pressing option 3 and then correct option 1 sends {3, 1, 0}, which
    // counts as wrong.
    if (choice && choice->correct) dataControl::addAnswer(stats, numberOfAnswers);
}
