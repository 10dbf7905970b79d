/*
 * Watches for presses on the parts of one object and moves the timeline if the button is released
 * soon enough. start() collects the colliders, update() tests pointer, speech and button together,
 * and pressRoutine() decides after a delay whether the press was short.
 */
#include "timeline/clickOnQuad.h"

#include "characters/audioManager.h"
#include "characters/speechScript.h"
#include "engine/Outline.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

void clickOnQuad::describe(engine::ClassBuilder<clickOnQuad>& c) {
    ENGINE_FIELD(c, sceneNameToJumpTo, {.nameOf = "step-template"});
}

void clickOnQuad::start() {
    go = gameObject().world().find("Quad");
    quadParts.clear();
    if (engine::Object* quad = go.get())
        for (engine::MeshCollider* part : quad->getComponentsInChildren<engine::MeshCollider>())
            quadParts.emplace_back(part);
}

bool clickOnQuad::pointedAtQuad() const {
    engine::Object* pointed = VR_Controller::hitObject.get();
    if (!pointed) return false;
    // The pointer may report a descendant that carries the collider, so comparing with `go` alone
    // would miss it. Parts destroyed since the start are skipped.
    for (auto& part : quadParts)
        if (engine::MeshCollider* c = part.get(); c && &c->gameObject() == pointed) return true;
    return false;
}

void clickOnQuad::update() {
    if (pointedAtQuad() && !speechScript::isSpeaking && gameObject().world().input().primaryDown())
        startRoutine(pressRoutine());
}

engine::Routine clickOnQuad::pressRoutine() {
    auto& input = gameObject().world().input();
    co_await engine::waitSeconds(0.2f);
    // The button is sampled once: released after 0.1 s the press counts, still held at 0.2 s it is
    // dropped.
    if (input.primaryHeld()) co_return;
    audioManager::pop();
    if (!OnButtonClick.empty()) OnButtonClick.invoke();
    co_await engine::waitSeconds(0.1f);
    timeLineController::advance(sceneNameToJumpTo);
    if (engine::Object* quad = go.get()) {
        quad->setTag("Untagged");
        if (auto* outline = quad->getComponent<engine::Outline>()) outline->setEnabled(false);
    }
}
