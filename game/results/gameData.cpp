#include "results/gameData.h"

#include "results/dataControl.h"

#include <algorithm>

namespace {
bool isCorrect(const engine::Object& button) {
    for (const auto& b : button.components())
        if (const engine::FieldInfo* f = b->classInfo().field("correct"); f && f->typeName == "bool")
            if (f->show(*b) == "true") return true;
    return false;
}
} // namespace

void gameData::getAnswer(engine::ObjectRef go) {
    engine::Object* button = go.get();
    engine::Object* group = gameObject().parent();
    if (!button || !group) return;
    if (!stats) {
        const auto slots = static_cast<std::size_t>(std::max<std::size_t>(group->childCount(), 1) - 1);
        stats.emplace(slots, 0);
        engine::log().info("stats " + std::to_string(slots));
    }
    const auto id = static_cast<std::int32_t>(button->siblingIndex());
    if (std::find(stats->begin(), stats->end(), id) == stats->end() &&
        goes < static_cast<std::int32_t>(stats->size()))
        (*stats)[static_cast<std::size_t>(goes++)] = id;
    if (isCorrect(*button)) dataControl::addAnswer(*stats, numberOfAnswers);
}
