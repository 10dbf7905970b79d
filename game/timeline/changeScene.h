#pragma once
// An advance trigger that ends its step by time, by a press, or when speech has ended.
//
// When the step starts: with `clickToEnd`, every later primary press (from the start frame on)
// ends it, but with `onlyOnTriggerHover` only while VR_Controller::teleport is set (the last
// click trigger that started found its object). With `delayTime` above 0 the step also ends that
// long after it started. With nothing set at all (and no delay) it ends 0.2 s after it started.
// With `waitForSpeech` it ends in the first frame without speech (speechScript::isSpeaking
// clear), or, with `mustHaveClicked`, 1 s after a press made while no speech plays; presses
// during speech are ignored. Ending is timeLineController::advance(sceneNameToJumpTo).
//
// Each press schedules its own end; the first to run moves the timeline and the step's removal
// drops the rest.
#include "engine/Engine.h"

#include <string>

class changeScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(changeScene)
public:
    bool waitForSpeech = false;
    bool clickToEnd = false;
    bool mustHaveClicked = false;
    bool onlyOnTriggerHover = false;
    float delayTime = 0;
    std::string sceneNameToJumpTo;

    static void describe(engine::ClassBuilder<changeScene>& c);
    void start() override;
    void update() override;
    void onDestroy() override;
    void end();

private:
    engine::Routine clickRoutine();
    engine::Routine shortRoutine();
};
