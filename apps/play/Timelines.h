#pragma once
// The timelines of a level as authored, for the authors' tools (--start-at, --graph): each
// scene's timeline controller with its step templates, read by building the scene's objects
// inactive into a world (engine::Level::buildInactive), so no hook runs and nothing plays.
#include <string>
#include <vector>

namespace engine {
class Level;
class Object;
class World;
} // namespace engine

class timeLineController;

namespace play {

struct Timeline {
    std::string scene;
    const timeLineController* controller = nullptr;
    std::vector<const engine::Object*> steps; // the templates in timeline order (null: missing)

    std::vector<std::string> stepNames() const;
};

// Every timeline of `level`, in the level's scene order, built into `world` (a scratch world:
// the objects stay there, inactive).
std::vector<Timeline> readTimelines(const engine::Level& level, engine::World& world);

// The running timeline's live step: its name and position, or none while no timeline runs.
struct LiveStep {
    std::string name;
    int index = -1;
};
LiveStep liveStep();

} // namespace play
