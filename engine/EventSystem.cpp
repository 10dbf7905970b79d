/*
 * Tracks enabled event systems in a file-wide list, appended on enable and erased on disable,
 * which current searches from the newest back.
 */
#include "engine/EventSystem.h"

#include "engine/Statics.h"

#include <algorithm>
#include <vector>

namespace engine {

ENGINE_REGISTER(EventSystem)
ENGINE_REGISTER(StandardInputModule)

namespace {
std::vector<Ref<EventSystem>> enabledSystems;
StaticReset reset([] { enabledSystems.clear(); });
} // namespace

EventSystem* EventSystem::current() {
    // References that no longer resolve are passed over.
    for (auto it = enabledSystems.rbegin(); it != enabledSystems.rend(); ++it)
        if (EventSystem* e = it->get()) return e;
    return nullptr;
}

void EventSystem::onEnable() { enabledSystems.emplace_back(this); }

void EventSystem::onDisable() {
    std::erase(enabledSystems, Ref<EventSystem>(this));
}

} // namespace engine
