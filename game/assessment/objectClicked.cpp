/*
 * Polls for a primary press on the object under the pointer and passes it to `reciever` as
 * "selected". An accepted press first switches the colliders off, then sends the message, and last
 * makes the outline permanent if there was one at start.
 */
#include "assessment/objectClicked.h"

#include "engine/Outline.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "phone/appManager.h"
#include "player/VR_Controller.h"

void objectClicked::start() { hasHighLight = gameObject().getComponent<engine::Outline>() != nullptr; }

void objectClicked::update() {
    engine::Object& self = gameObject();
    if (VR_Controller::hitObject.get() != &self || !self.world().input().primaryDown()) return;
    engine::Object* to = reciever.get();
    if (!to || appManager::appOpen) {
        self.world().log().infof("objectClicked on {}: {}; the press is ignored", self.path(),
                                 to ? "a phone application shows" : "no game takes it");
        return;
    }
    for (auto* collider : self.getComponents<engine::Collider>()) collider->setEnabled(false);
    to->sendMessage("selected", engine::ObjectRef(&self));
    if (!hasHighLight) return;
    // Looked up again because `hasHighLight` dates from start, and the outline may be gone by now.
    if (auto* outline = self.getComponent<engine::Outline>()) {
        // Kept on: the pointer's clearing switches off only the outlines of "highlightable" objects.
        if (self.compareTag("highlightable")) self.setTag("highlighted");
        outline->fadeInSeconds = 0.5f;
        outline->highlightPermanently();
    }
}
