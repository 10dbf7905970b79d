#pragma once
// The UI event system: the one object that routes pointer input to UI elements, and its
// standard handling for touch and mouse (TouchMouseInput on the same object, conventionally
// named "EventSystem"). Minimal for now: the current event system exists so that a level can
// install one; delivering pointer events joins it with the UI layer.
#include "engine/ClassInfo.h"

namespace engine {
class World;
}

namespace engine::ui {

class EventSystem : public Behaviour {
    ENGINE_BEHAVIOUR(EventSystem)
public:
    // The first enabled event system; others wait.
    static EventSystem* current();
    void onEnable() override;
    void onDisable() override;
};

class TouchMouseInput : public Behaviour {
    ENGINE_BEHAVIOUR(TouchMouseInput)
};

// A new root object "EventSystem" with an event system and touch-and-mouse handling.
Object& createEventSystem(World& world);

} // namespace engine::ui
