#pragma once
// A prompt step: when its step starts it shows the pointer controller's yes/no prompt
// (VR_Controller::showPrompt) and listens to its yesPress and noPress. An answer plays the
// "select" sound, carries out `yesOption` or `noOption` and stops listening to both buttons, so a
// second answer is not heard:
//
// | value | option      | effect                                                        |
// |-------|-------------|---------------------------------------------------------------|
// | 0     | `NextScene` | timeLineController::moveNext()                                |
// | 1     | `Nothing`   | logs "nothing"; the step stays                                |
// | 2     | `ExitGame`  | loads "startup" at the end of the frame, replacing the level  |
// | 3     | `JumpTo`    | jumps to the step named `jumpToSceneYes` (or `jumpToSceneNo`) |
//
// The values are stored in level files and never change. Disabling the step (its removal too)
// stops listening.
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class showPrompt : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showPrompt)
public:
    enum class yesAction : std::int32_t { NextScene = 0, Nothing = 1, ExitGame = 2, JumpTo = 3 };
    enum class noAction : std::int32_t { NextScene = 0, Nothing = 1, ExitGame = 2, JumpTo = 3 };

    std::string promptMessage;
    std::string yesButtonText;
    std::string noButtonText;
    yesAction yesOption = yesAction::NextScene;
    noAction noOption = noAction::NextScene;
    std::string jumpToSceneYes;
    std::string jumpToSceneNo;

    static void describe(engine::ClassBuilder<showPrompt>& c);
    void start() override;
    void onDisable() override;
    void yesButtonEvent();
    void noButtonEvent();

private:
    // Both enumerations share their values, so one carries out either.
    void carryOut(std::int32_t option, const std::string& jumpTo);
    void stopListening();
};

ENGINE_ENUM_NAMES(showPrompt::yesAction, NextScene, Nothing, ExitGame, JumpTo)
ENGINE_ENUM_NAMES(showPrompt::noAction, NextScene, Nothing, ExitGame, JumpTo)
