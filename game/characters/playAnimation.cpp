/*
 * start() shifts the body and remembers it in m_body; onDisable() applies the opposite shift. The
 * reference doubles as the mark that an offset is in force, so a step that found no body undoes
 * nothing.
 */
#include "characters/playAnimation.h"

#include "engine/Animator.h"
#include "engine/World.h"

namespace {
constexpr glm::vec3 up{0, 1, 0};
}

void playAnimation::describe(engine::ClassBuilder<playAnimation>& c) {
    ENGINE_FIELD(c, objectToAnimate, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, animationName, positionOffset, angleOffset);
}

void playAnimation::start() {
    engine::Object* target = gameObject().world().find(objectToAnimate);
    engine::Object* body = target ? target->child(0) : nullptr;
    if (!body) {
        engine::log().warning("playAnimation: no character body under an active object named \"" +
                              objectToAnimate + "\"");
        return;
    }
    if (auto* a = body->getComponent<engine::Animator>()) a->setTrigger(animationName);
    // The offsets are added to the current pose, not set, which lets negated amounts undo them: 90
    // degrees here, -90 at the end.
    body->transform().translate(positionOffset);
    body->transform().rotate(up, angleOffset);
    m_body = body;
}

void playAnimation::onDisable() {
    engine::Object* body = m_body.get();
    if (!body) return;
    // Cleared before the undo, so a repeated onDisable() cannot shift the body twice.
    m_body = {};
    body->transform().translate(-positionOffset);
    body->transform().rotate(up, -angleOffset);
    if (auto* a = body->getComponent<engine::Animator>()) a->resetTrigger(animationName);
}
