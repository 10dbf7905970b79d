#include "engine/Statics.h"

#include "engine/World.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

StaticReset::StaticReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void resetRun() {
    World::resetInstance();
    for (auto& reset : resets()) reset();
}

} // namespace engine
