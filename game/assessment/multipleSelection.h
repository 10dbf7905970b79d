#pragma once
// A multiple-selection game in the world: the learner clicks the candidates (`objects`, each
// with an objectClicked) that are right (`rightAnswers`, matched by object name); each right one
// is listed in the HUD's answer list, a wrong one counts against the answer manager's chances.
// The game's object has a camera at or below it (the view while playing) and a child named
// "Camera" with the camera of `useCameraOnInstantStart`.
//
// It takes selections from its creation (`arrived`). "activate" (from a destination step) makes
// it wait for the arrival instead (goLocation::onArrive, less than 1 unit from the game) and use
// its own camera; "startGame" starts it as it is; "instantStart" with a bool takes selections,
// sets `useCameraOnInstantStart` to it and starts. startGame: no more arrivals; the phone shown
// unless `hidePhone`; every candidate reports to this object; `question` as the HUD caption; the
// first camera at or below the object enabled and made the active view; the count and
// `complete` cleared; the hint (with `hint`); the home-button lock and the map as authored; with
// `useCameraOnInstantStart` the game camera's camera off and the one on "Camera" on; game mode
// on and the player's collisions off; the failure message `failedMessage`, " " and the right
// objects' names joined by ", " with a final ".".
//
// selected (from a candidate, with itself): taken only while `arrived` and not `complete`. A
// candidate named like a right object (the first such) makes that right object active, or
// inactive with `removeOnSelection`, counts, plays the "clicked" sound and lists the name; two
// candidates of that name both count. Another goes to the answer manager; when that fails the
// game, the wrong-answer sound plays and the candidates stop reporting. Once the count reaches
// the number of right objects the game is complete: the candidates stop reporting, 1 s later the
// answer list hides, 2 s after that "rightAnswerUpdate" goes to the game's object and
// answerManager::right(true) follows (sound, reset, the timeline moves on). A game can be started
// again.
//
// Choices made here: "activate" twice listens once. "rightAnswerUpdate" goes out before the move,
// so that a next step that hides the game does not lose it. Transcript ("answer"): "options: NAME, ..."
// when it starts, "chose NAME: right", the answer manager's verdicts and the answer list's
// "listed: NAME".
#include "engine/Engine.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class multipleSelection : public engine::Behaviour {
    ENGINE_BEHAVIOUR(multipleSelection)
public:
    // Authored.
    std::string question;
    std::vector<engine::ObjectRef> objects;
    std::vector<engine::ObjectRef> rightAnswers;
    std::string failedMessage = "Right answer was: ";
    bool removeOnSelection = false;
    bool hidePhone = false;
    bool lockHomeButton = false;
    bool disableMap = true;
    std::int32_t answerCount = 0;
    bool arrived = false;
    bool hint = false;
    std::string hintText;
    bool complete = false;
    bool useCameraOnInstantStart = false;

    static void describe(engine::ClassBuilder<multipleSelection>& c);
    void awake() override;
    void onDestroy() override;

    void activate();
    void onArrive(glm::vec3 dest);
    void startGame();
    void instantStart(bool useCameras);
    void selected(engine::ObjectRef go);

private:
    void listen(bool on);
    void detach();
    engine::Routine completion();
    bool m_listening = false;
};
