#pragma once
// A 3D mini-game step: when its step starts it marks a game as playing
// (gameController::PlayingGame: the phone's map is greyed out and the game music plays) and
// activates the first child of the object named `objectToShow`; 0.1 s later, with
// `useGameCamera`, it enables the first camera on that object or its active descendants. The
// game behaviours end the game state, not this step, and it does not move the timeline.
#include "engine/Engine.h"

#include <string>

class show3DGame : public engine::Behaviour {
    ENGINE_BEHAVIOUR(show3DGame)
public:
    std::string objectToShow;
    bool useGameCamera = false;
    engine::ObjectRef go; // run time: the object found by objectToShow

    static void describe(engine::ClassBuilder<show3DGame>& c);
    void start() override;
    void show();
};
