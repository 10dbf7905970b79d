/*
 * Times the hint box's slide in and out. Enabling the panel schedules showBox, which raises the
 * box's visible state later; releasing the primary button lowers it through the same setBox.
 */
#include "hud/hintController.h"

#include "characters/audioManager.h"
#include "engine/Animator.h"
#include "engine/World.h"
#include "engine/ui/PanelAnimation.h"
#include "hud/helpController.h"
#include "hud/uiController.h"

void hintController::describe(engine::ClassBuilder<hintController>& c) { ENGINE_MESSAGES(c, pressed); }

void hintController::awake() {
    if (engine::Object* box = gameObject().child(0)) anim = box->getComponent<engine::Animator>();
}

void hintController::onEnable() { invoke(&hintController::showBox, 0.5f); }

void hintController::setBox(bool visible) {
    if (engine::Animator* a = anim.get()) engine::ui::setVisible(a->gameObject(), visible);
}

void hintController::showBox() {
    setBox(true);
    audioManager::slide();
}

void hintController::update() {
    if (!gameObject().world().input().primaryUp()) return;
    // Read before the hide below, because the earlier state decides whether the transcript gets a
    // line; releases with the box already hidden add none.
    bool wasShown = anim && anim->hasParameter("visible") && anim->getBool("visible");
    setBox(false);
    if (wasShown) uiController::shows("hint hidden");
}

void hintController::pressed() {
    if (!helpLink.empty()) helpController::openHelpAt(helpLink);
}
