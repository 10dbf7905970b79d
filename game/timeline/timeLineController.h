#pragma once
// The timeline controller: keeps exactly one step of the level alive at a time, as a copy of
// the step template at the current position, and moves on when a step asks it to.
//
// Steps advance only through the static operations (moveNext, goTo with getSceneId); no
// behaviour holds a reference to the controller. The live copy bears its template's name;
// removal finds it by that name among the active objects and takes effect at the end of the
// frame, so within the frame of a move the old copy still runs beside the new one.
//
// Level start: the start position is step 0 for a logged-in learner or with FromStart, else
// `startAt`. Before it is shown the world is made as the steps before it would have left it:
// the visibility steps up to and including it are applied, the contacts of the steps before it
// are added and their chat messages posted at once (sendChatMessages::replay: a copy of the
// chat behaviour alone, so nothing else of those steps acts again, and no replay opens the
// phone or moves the timeline), and 0.1 s later the player stands where the last player-move
// step up to it puts them.
//
// tmUpdate is raised after every moveNext and goTo call (also when nothing moved); its
// subscribers remove themselves, the controller never clears the list. The shared values live
// for the whole run; each level start copies the authored ones again.
#include "engine/Engine.h"

#include <string>
#include <vector>

class timeLineController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(timeLineController)
public:
    enum testing : std::int32_t { useStartAtValue = 0, FromStart = 1 };

    // Authored.
    std::string timeLineTitle;
    std::string timeLineSubTitle;
    testing jumpTo = useStartAtValue;
    std::int32_t startAt = 0;
    std::vector<engine::ObjectRef> timeLine;
    std::vector<std::string> TaskList;
    float timeDelayBetweenScenes = 0;

    // Shared.
    static inline std::vector<engine::ObjectRef> tLine;
    ENGINE_RESET(tLine);
    static inline std::int32_t currentScene = 0;
    ENGINE_RESET(currentScene);
    static inline std::vector<std::string> taskList;
    ENGINE_RESET(taskList);
    static inline std::int32_t currentTask = 0;
    ENGINE_RESET(currentTask);
    static inline float sceneDelay = 0;
    ENGINE_RESET(sceneDelay);
    static inline std::string tmTitle;
    ENGINE_RESET(tmTitle);
    static inline std::string tmSubTitle;
    ENGINE_RESET(tmSubTitle);
    static inline engine::Event<> tmUpdate;
    ENGINE_RESET(tmUpdate);
    // A start chosen from outside the level (the runner's --start-at): when 0 or more, the next
    // level start begins at that position whoever is logged in, with the same replays, and
    // clears it. -1 (the default) leaves the start to `jumpTo`, `startAt` and the login.
    static inline std::int32_t startOverride = -1;
    ENGINE_RESET(startOverride);

    static void describe(engine::ClassBuilder<timeLineController>& c);

    static void moveNext();
    static void goTo(std::int32_t pos);
    // Position of the first template named `nm` (exact, case-sensitive). When no template bears
    // the name it answers 0, so a jump to it restarts the timeline, and logs a warning naming it.
    static std::int32_t getSceneId(const std::string& nm);
    // Replaces the live step with a generated speech step, "generated reply", in which the
    // character named `nm` speaks; it moves the timeline on 0.5 s after its line, as an authored
    // line with continueAfterSpeech does (a generated step has nothing else to end it). The
    // transcript gets its "step" line and, on "speech", the line's text: NAME: "MESS".
    static void addSpeech(const std::string& nm, const std::string& mess);
    // How a trigger ends its step: a jump to the step named `sceneNameToJumpTo`, or the next
    // step when the name is empty.
    static void advance(const std::string& sceneNameToJumpTo);
    static void removeScene();
    static void showScene();

    void awake() override;
    void start() override;
    void init();
    void setStartAt();
    void audioOn();

private:
    engine::Routine placePlayer();
};

ENGINE_ENUM_NAMES(timeLineController::testing, useStartAtValue, FromStart)
