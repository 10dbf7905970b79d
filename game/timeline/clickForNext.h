#pragma once
// An advance trigger that ends its step when the learner presses on the object named
// `objectToClickOn` (the pointer controller's hitObject when the primary button goes down), or
// after `autoClickDelay` seconds as if pressed.
//
// When it starts it looks the object up into `go` and sets VR_Controller::teleport to whether it
// was found. A press while no speech plays starts a press routine: 0.2 s later the "pop" sound
// (not for a timer click), OnButtonClick, the object's box collider off with `disableOnClick`;
// 0.1 s after that timeLineController::advance(sceneNameToJumpTo), then the object is untagged
// and its outline switched off. Each such press starts its own routine; the first to move the
// timeline removes the step and stops the others.
//
// With `hideOnClick` the first press (even during speech) hides the object at once with the pop
// and takes no further presses; the press routine runs 0.5 s after speech has ended (so the
// timeline moves 0.8 s after it), without a second pop.
//
// A press counts only on the object itself: with no object found only the timer can fire.
#include "engine/Engine.h"

#include <cstdint>
#include <string>

class clickForNext : public engine::Behaviour {
    ENGINE_BEHAVIOUR(clickForNext)
public:
    using buttonClickEvent = engine::Event<>;

    // Authored.
    std::string objectToClickOn;
    bool disableOnClick = false;
    bool hideOnClick = false;
    std::int32_t autoClickDelay = 0;
    std::string sceneNameToJumpTo;

    // Run time.
    engine::ObjectRef go;
    bool pressed = false; // the first press has been taken (always set without hideOnClick)
    bool fin = false;     // no more presses are taken
    bool autoed = false;  // started by the timer

    // Raised when a press (or the timer) is accepted, 0.2 s after it.
    static inline buttonClickEvent OnButtonClick;
    ENGINE_RESET(OnButtonClick);

    static void describe(engine::ClassBuilder<clickForNext>& c);
    void start() override;
    void update() override;
    void onDestroy() override;
    void autoClick();

private:
    engine::Routine pressRoutine();
    engine::Routine waitRoutine();
};
