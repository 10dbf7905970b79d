/*
 * Reads a level's timelines without playing it, and reports the step a running timeline is at.
 */
#include "Timelines.h"

#include "engine/World.h"
#include "engine/level/Level.h"
#include "timeline/timeLineController.h"

namespace play {

std::vector<std::string> Timeline::stepNames() const {
    std::vector<std::string> names;
    // An empty step reference keeps its place as an empty name, so an index into the names is also
    // an index into `steps`.
    for (const engine::Object* step : steps) names.push_back(step ? step->name() : std::string());
    return names;
}

std::vector<Timeline> readTimelines(const engine::Level& level, engine::World& world) {
    std::vector<Timeline> out;
    for (const std::string& scene : level.scenes())
        for (engine::Object* root : level.buildInactive(world, scene))
            for (timeLineController* c :
                 root->getComponentsInChildren<timeLineController>(engine::Inactive::Include)) {
                Timeline t;
                t.scene = scene;
                t.controller = c;
                // The steps are plain pointers to objects in `world`, so the result is usable only
                // while those objects exist.
                for (const engine::ObjectRef& ref : c->timeLine) t.steps.push_back(ref.get());
                out.push_back(std::move(t));
            }
    return out;
}

LiveStep liveStep() {
    const auto& line = timeLineController::tLine;
    const int at = timeLineController::currentScene;
    // Covers the time before a timeline is loaded and an index outside it; a default LiveStep is
    // the answer then.
    if (line.empty() || at < 0 || at >= static_cast<int>(line.size())) return {};
    const engine::Object* step = line[static_cast<std::size_t>(at)].get();
    return {step ? step->name() : std::string(), at};
}

} // namespace play
