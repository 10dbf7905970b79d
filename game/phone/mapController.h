#pragma once
// The phone's map. Partial: for now the flight is only recorded (`mapZoom`, logged), the
// marker key's rebuild only logs, and cancelling the map view changes nothing; `mapOpen` (the
// top view is up), which the phone shell respects, and `onlyUseDestinationMarker` are kept.
#include "engine/Engine.h"

class mapController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(mapController)
public:
    static inline bool mapOpen = false;
    ENGINE_RESET(mapOpen);
    static inline bool mapZoom = false; // direction of the last flight: true up to the map
    ENGINE_RESET(mapZoom);
    static inline bool onlyUseDestinationMarker = false; // no map-home button; one marker only
    ENGINE_RESET(onlyUseDestinationMarker);

    // Flies the map camera up (true) or back to the player (false).
    static void zoomMap(bool opt);
    // Ends the map view at once.
    static void cancelMapView();
    // Rebuilds the numbered markers from gameController::mapLocations.
    static void makeKey();
};
