#include "engine/ui/EventSystem.h"

#include "engine/Statics.h"
#include "engine/World.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

ENGINE_REGISTER(EventSystem)
ENGINE_REGISTER(TouchMouseInput)

namespace {
std::vector<Ref<EventSystem>> enabledSystems; // in the order they were enabled
StaticReset reset([] { enabledSystems.clear(); });
} // namespace

EventSystem* EventSystem::current() {
    for (auto& r : enabledSystems)
        if (EventSystem* e = r.get()) return e;
    return nullptr;
}

void EventSystem::onEnable() { enabledSystems.emplace_back(this); }

void EventSystem::onDisable() { std::erase(enabledSystems, Ref<EventSystem>(this)); }

Object& createEventSystem(World& world) {
    Object& o = world.createObject("EventSystem");
    o.addComponent<EventSystem>();
    o.addComponent<TouchMouseInput>();
    return o;
}

} // namespace engine::ui
