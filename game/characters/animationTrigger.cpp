/*
 * start() looks up the target and its animator once; update() then compares the target with the
 * pointer's hit object each frame, and `triggered` tells whether an action is waiting to be ended.
 * Each way of ending goes through endAction(), which also re-arms the pointer case by clearing
 * that flag.
 */
#include "characters/animationTrigger.h"

#include "engine/Animator.h"
#include "engine/World.h"
#include "player/VR_Controller.h"

void animationTrigger::describe(engine::ClassBuilder<animationTrigger>& c) {
    ENGINE_FIELDS(c, animateOnStart);
    ENGINE_FIELD(c, objectToAnimate, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, actionAnimation, revertToIdleOnLeave, idleAnimation, endOnExitScene, endPlayingAnimation,
                  triggered);
}

void animationTrigger::start() {
    engine::Object* target = gameObject().world().find(objectToAnimate);
    m_target = target;
    if (!target) {
        engine::log().warning("animationTrigger: no active object named \"" + objectToAnimate + "\"");
        return;
    }
    m_anim = target->getComponentInChildren<engine::Animator>();
    if (endPlayingAnimation) {
        endAction();
        return;
    }
    if (animateOnStart) {
        target->sendMessage("clearAnimationBools");
        invoke(&animationTrigger::fireAction, 0.2f);
        triggered = true;
    }
}

void animationTrigger::fireAction() {
    if (engine::Animator* a = m_anim.get()) a->setTrigger(actionAnimation);
}

void animationTrigger::update() {
    engine::Object* target = m_target.get();
    // The null test matters for more than the calls below: a null target would equal a null hit
    // object and count as pointed at.
    if (endPlayingAnimation || !target) return;
    const bool pointedAt = VR_Controller::hitObject.get() == target;
    if (!animateOnStart && pointedAt && !triggered) {
        fireAction();
        // The idle flag is dropped here only for the pointer case; a step that animates on start
        // relies on "clearAnimationBools" instead.
        if (engine::Animator* a = m_anim.get()) a->setBool(idleAnimation, false);
        triggered = true;
    }
    if (revertToIdleOnLeave && !pointedAt && triggered) endAction();
}

void animationTrigger::endAction() {
    if (engine::Animator* a = m_anim.get()) {
        a->resetTrigger(actionAnimation);
        a->setBool(idleAnimation, true);
    }
    triggered = false;
}

void animationTrigger::onDisable() {
    // Before start() has run no animator has been looked up, so there is no action to end.
    if (endOnExitScene && hasStarted()) endAction();
}
