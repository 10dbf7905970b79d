#pragma once
// The player controller on the player object: publishes the player and moves it. When the
// object is created the first controller takes `instance`, takes the object's navigation agent
// (adding one when the object has none) and publishes the object as `player` and its position
// as `playerPosition`; one second after it starts it sets `started`, and from then on copies the
// player's position into `playerPosition` every frame (in update).
//
// `playerPosition` is set when the controller is created, so nothing reads the origin or the
// value an earlier play left during the first second; it is refreshed only once `started`.
//
// Moves: setDestination walks the player there with the agent (writing "walks to: PLACE" on the
// transcript's "player" channel, PLACE the name of the map location at that spot, else its
// coordinates); movePlayer puts it there at once (the agent's warp) and calls stopPlayer;
// stopPlayer records where the player stands in `destination` and also halts the agent, so the
// player's movement stops when the phone opens an application or the map's destination is
// reached. isPlayerCollision switches the player object's capsule collider.
//
// With no controller in the level the static operations do nothing.
#include "engine/Engine.h"
#include "engine/Navigation.h"

#include <glm/vec3.hpp>

class playerController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(playerController)
public:
    // Run time.
    engine::Ref<engine::NavigationAgent> agent;
    bool started = false;

    // Shared.
    static inline engine::ObjectRef player;
    ENGINE_RESET(player);
    static inline glm::vec3 playerPosition{0, 0, 0};
    ENGINE_RESET(playerPosition);
    // The last position recorded by stopPlayer or by the relocation of tools.vrMover.
    static inline glm::vec3 destination{0, 0, 0};
    ENGINE_RESET(destination);
    static inline engine::Ref<playerController> instance;
    ENGINE_RESET(instance);

    void awake() override;
    void start() override;
    void update() override;
    void setStarted() { started = true; }

    // Walks the player to `pos` with the navigation agent.
    static void setDestination(const glm::vec3& pos);
    // Places the player at `pos` at once, then stopPlayer().
    static void movePlayer(const glm::vec3& pos);
    // Records the player's current position in `destination` and halts the agent.
    static void stopPlayer();
    // Enables (true) or disables the capsule collider on the player object; nothing when there
    // is no player or it has no capsule collider.
    static void isPlayerCollision(bool opt);
};
