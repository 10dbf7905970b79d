/*
 * Offers the player's position and movement to the rest of the game through static members. The
 * static moves reach the navigation agent through `instance`, while movePlayer, stopPlayer and the
 * collider switch also need `player`, so awake() must have run before they have an effect.
 */
#include "player/playerController.h"

#include "engine/Physics.h"
#include "engine/World.h"
#include "flow/gameController.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

playerController* live() { return playerController::instance.get(); }

// The name of the map location at `pos`, else the coordinates.
std::string placeName(const glm::vec3& pos) {
    // Positions are matched within a thousandth of a unit, so small rounding differences still
    // give the name. Locations whose object has gone are skipped.
    for (const engine::ObjectRef& l : gameController::mapLocations)
        if (engine::Object* o = l.get(); o && glm::distance(o->transform().position(), pos) < 1e-3f)
            return o->name();
    return fmt::format("{:.1f}, {:.1f}, {:.1f}", pos.x, pos.y, pos.z);
}

} // namespace

void playerController::awake() {
    if (!instance) instance = this;
    agent = gameObject().getComponent<engine::NavigationAgent>();
    if (!agent) agent = &gameObject().addComponent<engine::NavigationAgent>();
    player = &gameObject();
    playerPosition = transform().position();
}

void playerController::start() { invoke(&playerController::setStarted, 1.0f); }

void playerController::update() {
    // A movePlayer during the first second does not show in `playerPosition` until `started` is
    // set.
    if (started) playerPosition = transform().position();
}

void playerController::setDestination(const glm::vec3& pos) {
    playerController* c = live();
    engine::NavigationAgent* a = c ? c->agent.get() : nullptr;
    if (!a) return;
    a->setDestination(pos);
    c->gameObject().world().transcript().add("player", "walks to: " + placeName(pos));
}

void playerController::movePlayer(const glm::vec3& pos) {
    engine::Object* p = player.get();
    if (!p) return;
    playerController* c = live();
    if (engine::NavigationAgent* a = c ? c->agent.get() : nullptr)
        a->warp(pos);
    else
        p->transform().setPosition(pos);
    // Must follow the placement: stopPlayer records the current position, so called earlier it
    // would store the old spot in `destination`.
    stopPlayer();
}

void playerController::stopPlayer() {
    engine::Object* p = player.get();
    if (!p) return;
    // Recorded before the agent is looked up, so it is updated even when there is none to halt.
    destination = p->transform().position();
    playerController* c = live();
    if (engine::NavigationAgent* a = c ? c->agent.get() : nullptr) a->stop();
}

void playerController::isPlayerCollision(bool opt) {
    engine::Object* p = player.get();
    if (auto* capsule = p ? p->getComponent<engine::CapsuleCollider>() : nullptr) capsule->setEnabled(opt);
}
