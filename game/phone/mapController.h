#pragma once
// The phone's map (application 1): no panel of its own; opening it flies the map camera
// (gameController::mapCamera) from the game camera up to its overhead pose, where it turns
// orthographic and shows the key of markers (mapCreate); pressing a marker (keyId) walks the
// player there and flies the camera back down. One per level; the first created takes
// `instance`.
//
// Flight (zoomMap, ignored while one runs): each frame the camera covers zoomSpeed × the frame's
// duration of the remaining way, and the flight ends after a frame that began within 1 unit of
// the target. Up: the camera takes mapCameraRotation at once and ends orthographic (size 20.5)
// with the markers shown, the objects tagged "hidOnMap" hidden and `mapOpen` set (the current
// task shows too, with showCurrentTask). Down: `mapOpen` is cleared at once; the camera follows
// the game camera's position while looking at the player, then the objects come back (and the
// task goes).
//
// Who sees through the map camera: the upward flight enables its camera and makes it
// gameController::activeView; the downward flight's end disables it and clears activeView. The
// level authors the camera disabled, with a depth above the game camera's.
//
// cancelMapView (while the map camera is in use, else nothing) ends the map view at once: the
// flight stops where the camera is, mapHome goes, the "hidOnMap" objects come back, `mapOpen` is
// cleared and the markers hidden (so the phone answers phoneActive again), and the learner sees
// through the game camera again.
//
// Transcript ("map"): "map opened" when the top view is up, "map closed" when it is left, "walk
// to: NAME" when a destination is chosen. A location index outside the map's locations is
// logged and nothing happens.
#include "engine/Camera.h"
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class mapController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(mapController)
public:
    // Derived: the objects tagged "hidOnMap" that are active when the controller is created
    // (hides, hidden on the map and back by hideFromMap) and before its first frame
    // (hiddenOnMap, brought back by cancelMapView).
    std::vector<engine::ObjectRef> hides;
    std::vector<engine::ObjectRef> hiddenOnMap;

    // Shared.
    static inline engine::Ref<mapController> instance;
    ENGINE_RESET(instance);
    static inline engine::Ref<engine::Camera> mapCam;
    ENGINE_RESET(mapCam);
    static inline bool mapZoom = false; // direction of the current or last flight: true up
    ENGINE_RESET(mapZoom);
    static inline bool mapOpen = false; // the top view is up; the phone ignores phoneActive
    ENGINE_RESET(mapOpen);
    static inline bool zooming = false; // a flight runs
    ENGINE_RESET(zooming);
    static inline float zoomSpeed = 3;
    ENGINE_RESET(zoomSpeed);
    static inline bool onlyUseDestinationMarker = false; // no map-home button; one marker only
    ENGINE_RESET(onlyUseDestinationMarker);
    static inline std::int32_t selectedDestination = 0;
    ENGINE_RESET(selectedDestination);

    void awake() override;
    void start() override;

    // Flies the map camera up (true) or back to the player (false); nothing while a flight runs.
    static void zoomMap(bool opt);
    static void cancelMapView();
    // Walks the player to map location `dest`; flies the camera down if it went up.
    static void setDestination(std::int32_t dest);
    // Highlights marker `id` as the destination.
    static void setDestinationMarker(std::int32_t id);
    static void clearDestinationMarker();
    // Rebuilds the markers from gameController::mapLocations.
    static void makeKey();
    // Hides (true) or shows again the "hidOnMap" objects found when the controller was created.
    void hideFromMap(bool opt);

    // Writes a line to the transcript's "map" channel.
    static void shows(const std::string& line);

private:
    engine::Routine doZoom();
    engine::RoutineId m_flight = 0;
};
