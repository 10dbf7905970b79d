#pragma once
// The level controller: the level's hub of shared state. When its object is created it fixes
// whether the level runs in the headset or in Mobile Mode and publishes the game camera and its
// target arrow; when it starts it withdraws the teleport points, begins the result record and
// counts play time once a second until endGame. Other subsystems read and write its statics
// directly (see each one's comment).
//
// Order: the first controller created while none is live takes `instance`. The statics outlive
// the level; the next level start sets isVR, the cameras, the arrow, cameraViewsList and
// mapLocations again (and the timeline empties `invisibles`). `playingGame` changes only through
// PlayingGame(bool).
//
// Fixed camera views: cameraViewsList is emptied when the controller is created and then filled
// from the authored `cameraViews` (objects with a camera), which fixedCameraView steps index.
//
// Map locations: mapLocations is emptied when the controller is created and then filled from
// the authored `mapDestinations`, the places the map lists from the start (numbered 1, 2, ...);
// destination steps add and remove the objects they name behind them.
//
// The map camera: the level may name one in `mapViewCamera`; its pose when the controller is
// created becomes the map's overhead rest pose (mapCameraOrigin, mapCameraRotation). Without
// one, mapCamera stays empty and the map has no camera to fly.
#include "engine/Engine.h"

#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {
class Camera;
}

class gameController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gameController)
public:
    // Authored.
    bool useVr = false;              // the level runs in the headset
    engine::ObjectRef vrCamera;      // the headset camera; Mobile Mode takes the "MainCamera" instead
    engine::ObjectRef gameUI;        // the HUD canvas; Mobile Mode renders it with the game camera
    engine::ObjectRef mapViewCamera; // the map's camera, placed at its overhead pose
    std::vector<engine::ObjectRef> cameraViews;     // the level's fixed camera views, in their order
    std::vector<engine::ObjectRef> mapDestinations; // the map's locations from the start, in order

    // Shared.
    static inline bool isVR = false;
    ENGINE_RESET(isVR);
    static inline engine::ObjectRef gameCamera; // the camera the learner sees through
    ENGINE_RESET(gameCamera);
    static inline engine::ObjectRef vrCam; // the same camera, for turning and tilting it
    ENGINE_RESET(vrCam);
    static inline engine::ObjectRef targetArrow; // second child of the game camera
    ENGINE_RESET(targetArrow);
    static inline bool playingGame = false; // a mini-game or question game is on
    ENGINE_RESET(playingGame);
    static inline bool showCurrentTask = false; // show the current task with the map
    ENGINE_RESET(showCurrentTask);
    static inline std::vector<engine::ObjectRef> mapLocations; // map destinations, in order added
    ENGINE_RESET(mapLocations);
    static inline std::vector<engine::ObjectRef> cameraViewsList; // fixed camera views (cameraViews)
    ENGINE_RESET(cameraViewsList);
    static inline engine::Ref<engine::Camera> activeView; // the view in use; empty: the game camera
    ENGINE_RESET(activeView);
    static inline engine::ObjectRef mapCamera;
    ENGINE_RESET(mapCamera);
    static inline glm::vec3 mapCameraOrigin{0, 0, 0};
    ENGINE_RESET(mapCameraOrigin);
    static inline glm::quat mapCameraRotation{1, 0, 0, 0};
    ENGINE_RESET(mapCameraRotation);
    // Objects whose visibility a step has set, so that they can be found by name while
    // inactive. May hold an object more than once; emptied by the timeline at level start.
    static inline std::vector<engine::ObjectRef> invisibles;
    ENGINE_RESET(invisibles);
    static inline engine::Ref<gameController> instance;
    ENGINE_RESET(instance);

    static void describe(engine::ClassBuilder<gameController>& c);
    void awake() override;
    void start() override;
    void update() override;

    // true: grey out the phone's map and play the game music; false: the reverse, level music.
    static void PlayingGame(bool value);
    static bool PlayingGame() { return playingGame; }
    // Stops the play-time count; for a logged-in learner or an online guest, scores, stores
    // and uploads the result record.
    static void endGame();
    // Appends `go` (its transform) to mapLocations.
    static void addLocation(engine::Object* go);
    // Drops the last map destination and rebuilds the map's markers.
    static void removeLocation();

    // Adds one second to the current record's play time.
    void gameDuration();
};
