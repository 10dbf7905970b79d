/*
 * Moves another object towards this one after a press and snaps it back on arrival. Both ends of
 * the trip are fixed in start(), so later movement of either object does not shift them.
 */
#include "player/pressTween.h"

#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/gObject.h"

#include <algorithm>
#include <fmt/format.h>
#include <glm/geometric.hpp>

void pressTween::start() {
    auto& w = gameObject().world();
    go = w.find(objectToMove);
    engine::Object* o = go.get();
    if (!o) {
        engine::guardFailed(fmt::format("pressTween: no object \"{}\" to move", objectToMove),
                            "name an active object of the level in objectToMove");
        return;
    }
    startPos = o->transform().position();
    if (auto* settings = gameObject().getComponent<gObject>()) offs = settings->targetArrowOffest;
    endPos = transform().position() + glm::vec3(0, offs, 0);
}

void pressTween::update() {
    engine::Object* o = go.get();
    if (!o) return;
    auto& w = gameObject().world();
    if (!tween && w.input().primaryDown() && VR_Controller::hitObject.get() == &gameObject()) {
        tween = true;
        audioManager::pop();
    }
    if (!tween) return;
    const glm::vec3 p = o->transform().position();
    // The cap prevents overshoot: a 0.02 s frame covers 0.04 of the remaining way, while a 0.6 s
    // frame would give 1.2 and instead lands exactly on `endPos`.
    const float f = std::min(2 * w.clock().deltaTime(), 1.0f);
    o->transform().setPosition(p + (endPos - p) * f);
    // Each step covers only a share of what remains, so the trip needs a tolerance to end.
    if (glm::distance(o->transform().position(), endPos) < 0.01f) {
        tween = false;
        o->transform().setPosition(startPos);
    }
}

void pressTween::onDisable() {
    if (engine::Object* o = go.get()) {
        o->transform().setPosition(startPos);
        tween = false;
    }
}
