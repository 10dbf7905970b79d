/*
 * update() filters by tag, then by pointer and button; a press that passes runs the sounds, the
 * message to the parent and the authored after-effects in that order.
 */
#include "characters/audioPress.h"

#include "characters/audioManager.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "player/VR_Controller.h"

void audioPress::describe(engine::ClassBuilder<audioPress>& c) {
    ENGINE_FIELDS(c, audio, disableAfterPress, hideAfterPress);
}

void audioPress::update() {
    engine::Object& self = gameObject();
    if (self.compareTag("Untagged")) return;
    if (VR_Controller::hitObject.get() != &self || !self.world().input().primaryDown()) return;
    // The pop is a one-shot and leaves the source's clip alone, which playSound() then replaces.
    audioManager::pop();
    audioManager::playSound(audio);
    if (engine::Object* parent = self.parent()) parent->sendMessage("pressed");
    if (disableAfterPress)
        if (auto* box = self.getComponent<engine::BoxCollider>()) box->setEnabled(false);
    if (hideAfterPress) invoke(&audioPress::hide, 0.5f);
}
