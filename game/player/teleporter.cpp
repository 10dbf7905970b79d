/*
 * Turns a release on this object into a request to its receiver, which comes back through jump()
 * to move the player. Markers and the `active` flags are shared by all tagged points, so one jump
 * affects the others too.
 */
#include "player/teleporter.h"

#include "engine/World.h"
#include "hud/tools.h"
#include "player/VR_Controller.h"
#include "player/playerController.h"

namespace {
engine::Object* marker(engine::Object& point) { return point.child(0); }
} // namespace

void teleporter::awake() {
    if (!gameObject().getComponent<engine::TeleportReceiver>())
        gameObject().addComponent<engine::TeleportReceiver>();
}

void teleporter::start() {
    auto* receiver = gameObject().getComponent<engine::TeleportReceiver>();
    // A glided object already set on the receiver is kept.
    if (receiver && !receiver->glidedObject) receiver->glidedObject = playerController::player;
}

void teleporter::update() {
    if (!gameObject().world().input().primaryUp() || VR_Controller::hitObject.get() != &gameObject()) return;
    if (auto* receiver = gameObject().getComponent<engine::TeleportReceiver>())
        receiver->teleport(transform().position());
}

bool teleporter::offered() const {
    engine::Object* m = marker(gameObject());
    // Because jump() hides the markers, the points stop being offered until showMarkers brings
    // them back.
    return active && m && m->activeSelf();
}

void teleporter::jump(engine::TeleportReceiver& receiver, const glm::vec3& target) {
    auto& w = gameObject().world();
    engine::Object* face = receiver.objectToFace.get();
    if (face) tools::vrRotate(&gameObject(), face);
    for (engine::Object* point : w.findAllWithTag("teleporter"))
        if (engine::Object* m = marker(*point)) m->setActive(false);
    invoke(&teleporter::showMarkers, 1.0f);
    if (engine::Object* scratch = VR_Controller::transformer.get()) {
        // Placed first, because vrMover is given this object rather than the target position.
        scratch->transform().setPosition(target);
        tools::vrMover(scratch, face);
    }
    w.transcript().add("player", "teleported: " + gameObject().name());
}

void teleporter::showMarkers() {
    for (engine::Object* point : gameObject().world().findAllWithTag("teleporter"))
        if (engine::Object* m = marker(*point)) {
            auto* t = point->getComponent<teleporter>();
            // A tagged point without this behaviour has no `active` to consult, so its marker
            // stays hidden.
            m->setActive(t && t->active);
        }
    gameObject().setActive(false);
}
