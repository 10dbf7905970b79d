#pragma once
// The phone's map. Partial: for now only the rebuild of the marker key is offered, and it logs,
// and `mapOpen` (the top view is up) is kept for the phone shell, which ignores `phoneActive`
// meanwhile; the camera flight and the markers join it with the phone subsystem.
#include "engine/Engine.h"

class mapController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(mapController)
public:
    static inline bool mapOpen = false;
    ENGINE_RESET(mapOpen);

    // Rebuilds the numbered markers from gameController::mapLocations.
    static void makeKey();
};
