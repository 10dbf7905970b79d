#pragma once
// A step that fires an animator trigger (`actionAnimation`) on the object named
// `objectToAnimate`: as soon as the step starts (`animateOnStart`: the object is first sent
// "clearAnimationBools", the trigger fires 0.2 s later), or else the first time the pointer
// reaches the object. Ending the action resets the trigger and sets the `idleAnimation`
// boolean; it happens when the step ends (`endOnExitScene`), when the pointer leaves the object
// (`revertToIdleOnLeave`, which lets the action fire again each time the pointer comes back),
// or at once for a step that only ends an action started earlier (`endPlayingAnimation`).
//
// The animator is the object's own or, without one, the first among its descendants (also for
// `endPlayingAnimation`, so that a step naming a character ends the action on its body).
#include "engine/Engine.h"

#include <string>

namespace engine {
class Animator;
}

class animationTrigger : public engine::Behaviour {
    ENGINE_BEHAVIOUR(animationTrigger)
public:
    bool animateOnStart = false;
    std::string objectToAnimate;
    std::string actionAnimation;
    bool revertToIdleOnLeave = false;
    std::string idleAnimation = "idle";
    bool endOnExitScene = true;
    bool endPlayingAnimation = false;
    bool triggered = false; // run time: fired and not yet ended

    static void describe(engine::ClassBuilder<animationTrigger>& c);
    void start() override;
    void update() override;
    void onDisable() override;

    void fireAction();
    void endAction();

private:
    engine::ObjectRef m_target;
    engine::Ref<engine::Animator> m_anim;
};
