/*
 * Places the player in a fixed order: the world is turned before the player is moved, and
 * listeners are told last. The tilt alone is left to a timed call.
 */
#include "player/VR_movePlayer.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/tools.h"
#include "player/playerController.h"

#include <fmt/format.h>

void VR_movePlayer::describe(engine::ClassBuilder<VR_movePlayer>& c) {
    ENGINE_FIELD(c, newPosition, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELD(c, lookAtObject, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, heightOffset, targetVerticalMod);
}

void VR_movePlayer::movePlayer() {
    auto& w = engine::world();
    engine::Object* spot = w.find(newPosition);
    if (!spot) {
        engine::guardFailed(fmt::format("VR_movePlayer: no object \"{}\" to move the player to", newPosition),
                            "name an object of the level in newPosition");
        return;
    }
    // An empty name and an unknown one both give null here. The next line tells them apart, so
    // that vrRotate can report the unknown one.
    engine::Object* target = lookAtObject.empty() ? nullptr : w.find(lookAtObject);
    if (!lookAtObject.empty()) tools::vrRotate(spot, target);
    tools::vrMover(spot, target);
    invoke(&VR_movePlayer::pitch, 0.1f, engine::WhenInactive::Keep);
    // Added to the present height: with an offset of 0.5, a player at 1.0 ends at 1.5.
    if (engine::Object* p = playerController::player.get()) p->transform().translate({0, heightOffset, 0});
    w.log().infof("Player placed at {}", newPosition);
    w.transcript().add("player", "moved to: " + newPosition);
    // Listeners see the player at its final place, but the tilt is still pending.
    if (!OnVrRotate.empty()) OnVrRotate.invoke();
}

void VR_movePlayer::pitch() {
    if (engine::Object* cam = gameController::vrCam.get())
        cam->transform().rotate({1, 0, 0}, targetVerticalMod);
}
