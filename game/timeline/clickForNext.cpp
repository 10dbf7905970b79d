/*
 * Turns a press on one object, or a timer, into a delayed move of the timeline. update() filters
 * presses and sends them straight to pressRoutine(), or through waitRoutine() when the object
 * hides; autoClick() joins at pressRoutine(). The three flags tell these paths apart.
 */
#include "timeline/clickForNext.h"

#include "characters/audioManager.h"
#include "characters/speechScript.h"
#include "engine/Outline.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

void clickForNext::describe(engine::ClassBuilder<clickForNext>& c) {
    ENGINE_FIELD(c, objectToClickOn, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, disableOnClick, hideOnClick, autoClickDelay);
    ENGINE_FIELD(c, sceneNameToJumpTo, {.nameOf = "step-template"});
}

void clickForNext::start() {
    go = gameObject().world().find(objectToClickOn);
    VR_Controller::teleport = static_cast<bool>(go);
    // Setting this in advance closes the hiding branch in update(), so presses there must pass the
    // speech test instead.
    if (!hideOnClick) pressed = true;
    if (autoClickDelay > 0) invoke(&clickForNext::autoClick, static_cast<float>(autoClickDelay));
}

void clickForNext::autoClick() {
    // Must be set for pressRoutine(), which reads it 0.2 s later to leave out the pop.
    autoed = true;
    startRoutine(pressRoutine());
}

void clickForNext::update() {
    engine::Object* target = go.get();
    if (fin || !target || VR_Controller::hitObject.get() != target) return;
    if (!gameObject().world().input().primaryDown()) return;
    if (!pressed && hideOnClick) {
        target->setActive(false);
        pressed = true;
        audioManager::pop();
        startRoutine(waitRoutine());
        fin = true;
    } else if (!speechScript::isSpeaking) {
        startRoutine(pressRoutine());
    }
}

engine::Routine clickForNext::waitRoutine() {
    co_await engine::waitWhile([] { return speechScript::isSpeaking; });
    co_await engine::waitSeconds(0.5f);
    startRoutine(pressRoutine());
}

engine::Routine clickForNext::pressRoutine() {
    co_await engine::waitSeconds(0.2f);
    // With hideOnClick, update() has already played the pop at the moment of the press.
    if (!hideOnClick && !autoed) audioManager::pop();
    if (!OnButtonClick.empty()) OnButtonClick.invoke();
    if (disableOnClick)
        if (engine::Object* target = go.get())
            if (auto* box = target->getComponent<engine::BoxCollider>()) box->setEnabled(false);
    co_await engine::waitSeconds(0.1f);
    timeLineController::advance(sceneNameToJumpTo);
    // The reference is resolved again after each wait, as the object may be gone by then.
    if (engine::Object* target = go.get()) {
        target->setTag("Untagged");
        if (auto* outline = target->getComponent<engine::Outline>()) outline->setEnabled(false);
    }
}

void clickForNext::onDestroy() { cancelInvoke(&clickForNext::autoClick); }
