/*
 * start() picks the points by tag or through a named parent and gives each to offer(), which sets
 * the behaviour's flag and the marker together. The event subscription depends on
 * `triggerNextScene` alone, whatever the visibility, and onDisable() undoes it.
 */
#include "timeline/showTeleporters.h"

#include "engine/VrInput.h"
#include "engine/World.h"
#include "player/teleporter.h"
#include "timeline/timeLineController.h"

namespace {
// `point` carries the teleporter behaviour; its first child is the marker.
void offer(engine::Object* point, bool visible) {
    // The named parent may have no first child, so a null point is accepted.
    if (!point) return;
    if (auto* t = point->getComponent<teleporter>()) t->active = visible;
    if (engine::Object* marker = point->child(0)) marker->setActive(visible);
}
} // namespace

void showTeleporters::describe(engine::ClassBuilder<showTeleporters>& c) {
    ENGINE_FIELDS(c, teleportersVisibility);
    ENGINE_FIELD(c, telporter, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, triggerNextScene);
}

void showTeleporters::start() {
    if (triggerNextScene) engine::TeleportReceiver::teleported.subscribe(this, &showTeleporters::teleported);
    auto& w = gameObject().world();
    if (telporter.empty()) {
        for (engine::Object* point : w.findAllWithTag("teleporter")) offer(point, teleportersVisibility);
    } else if (engine::Object* parent = w.find(telporter)) {
        offer(parent->child(0), teleportersVisibility);
    }
}

void showTeleporters::teleported() { timeLineController::moveNext(); }

void showTeleporters::onDisable() {
    // The same flag guards both calls, so clearing it while the step runs would leave the
    // subscription in place.
    if (triggerNextScene)
        engine::TeleportReceiver::teleported.unsubscribe(this, &showTeleporters::teleported);
}
