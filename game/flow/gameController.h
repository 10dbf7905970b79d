#pragma once
// The level controller: the level's hub of shared state. For now it takes the instance slot,
// holds the registry of objects whose visibility a step has set, the playing state and the
// headset camera, and ends the scored game;
// modes, cameras, teleport points and play-time counting join it with the level subsystem.
#include "engine/Engine.h"

#include <vector>

class gameController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(gameController)
public:
    // Objects whose visibility a step has set, so that they can be found by name while
    // inactive. May hold an object more than once; emptied by the timeline at level start.
    static inline std::vector<engine::ObjectRef> invisibles;
    static inline engine::Ref<gameController> instance;
    static inline engine::ObjectRef vrCam;  // the camera the headset turns and tilts
    static inline bool playingGame = false; // a mini-game or question game is on

    void awake() override;
    // Stops the play-time count; for a logged-in learner or an online guest, scores, stores
    // and uploads the result record.
    static void endGame();
    // Enters or leaves the playing state.
    static void PlayingGame(bool value);
    static bool PlayingGame() { return playingGame; }
};
