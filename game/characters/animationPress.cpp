/*
 * Raises a named animator flag on another object when the primary input is pressed. The target is
 * looked up once, in start, and a failed lookup leaves update with nothing to do.
 */
#include "characters/animationPress.h"

#include "engine/Animator.h"
#include "engine/World.h"

void animationPress::describe(engine::ClassBuilder<animationPress>& c) {
    ENGINE_FIELD(c, objectToAnimate, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, animation, loop);
}

void animationPress::start() {
    engine::Object* target = gameObject().world().find(objectToAnimate);
    m_anim = target ? target->getComponent<engine::Animator>() : nullptr;
    if (!m_anim)
        engine::log().warning("animationPress: no animator on an active object named \"" + objectToAnimate +
                              "\"");
}

void animationPress::update() {
    engine::Animator* a = m_anim.get();
    if (!a || !gameObject().world().input().primaryDown()) return;
    a->setBool(animation, true);
    if (!loop) startRoutine(clearAtEndOfFrame());
}

engine::Routine animationPress::clearAtEndOfFrame() {
    // Leaves the flag up for the rest of the frame instead of clearing it in the same update.
    co_await engine::endOfFrame();
    if (engine::Animator* a = m_anim.get()) a->setBool(animation, false);
}

// With loop set, this is the one place that lowers the flag.
void animationPress::onDisable() {
    if (engine::Animator* a = m_anim.get()) a->setBool(animation, false);
}
