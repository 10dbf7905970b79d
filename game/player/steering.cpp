/*
 * Prepares an object for steering and, for the handlebars alone, plays a pulse, waits out the
 * speech and advances the timeline. start() stores the pose that endSteering and onDisable
 * restore.
 */
#include "player/steering.h"

#include "characters/speechScript.h"
#include "engine/Animator.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>

bool steering::handlebars() const {
    engine::Object* o = go.get();
    return o && o->name() == "Handlebars";
}

void steering::start() {
    auto& w = gameObject().world();
    go = w.find(objectToSteer);
    engine::Object* o = go.get();
    if (!o) {
        engine::guardFailed(fmt::format("steering: no object \"{}\" to steer", objectToSteer),
                            "name an active object of the level in objectToSteer");
        return;
    }
    if (!gameController::isVR && handlebars()) return;
    orig = o->transform().eulerAngles();
    quat = o->transform().rotation();
    // Tells onDisable that `orig` holds real angles; without it, a step that stored nothing could
    // write the zero default.
    m_stored = true;
}

void steering::setSteer(bool on) {
    if (engine::Object* o = go.get())
        if (auto* a = o->getComponent<engine::Animator>()) a->setBool("steer", on);
}

void steering::update() {
    // `animating` is not cleared again here, so the routine starts once and the timeline advances
    // once.
    if (!handlebars() || animating) return;
    animating = true;
    setSteer(true);
    startRoutine(endSteering());
}

engine::Routine steering::endSteering() {
    // Leaves "steer" set for a frame; cleared in the same frame, it could go unnoticed by the
    // animator.
    co_await engine::nextFrame();
    setSteer(false);
    co_await engine::waitWhile([] { return speechScript::isSpeaking; });
    auto& log = gameObject().world().log();
    if (engine::Object* o = go.get(); o && gameController::isVR) {
        if (yAxis) {
            log.info("reset");
            o->transform().setRotation(quat);
        } else {
            o->transform().setLocalEulerAngles({0, 0, 0});
        }
    }
    log.info("steering end");
    timeLineController::advance(sceneNameToJumpTo);
}

void steering::onDisable() {
    engine::Object* o = go.get();
    // Also runs after endSteering's reset, so without `upDownWaggle` the stored angles replace the
    // zero local angles set there.
    if (o && m_stored && gameController::isVR && !upDownWaggle) o->transform().setEulerAngles(orig);
}
