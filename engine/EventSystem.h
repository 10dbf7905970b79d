#pragma once
// The UI event system: the one object that routes pointer input to UI elements, and its input
// module for touch and mouse. Minimal for now: the current event system and the standard input
// module exist so that a level can install them; delivering pointer events joins them with the
// UI layer.
#include "engine/ClassInfo.h"

namespace engine {

class EventSystem : public Behaviour {
    ENGINE_BEHAVIOUR(EventSystem)
public:
    // The event system in use: the most recently enabled one that is still enabled.
    static EventSystem* current();
    void onEnable() override;
    void onDisable() override;
};

// Touch and mouse input for the event system on the same object: the primary button or a touch
// presses, the pointer position aims.
class StandardInputModule : public Behaviour {
    ENGINE_BEHAVIOUR(StandardInputModule)
};

} // namespace engine
