#pragma once
// The player controller on the player object: publishes the player and moves it. Partial: for
// now it takes the instance slot, publishes `player`, and places the player at once with
// movePlayer (recording `destination`) and switches the player's capsule collider
// (isPlayerCollision); the navigation agent, walking to map destinations and the published
// position join it with the player subsystem.
#include "engine/Engine.h"

#include <glm/vec3.hpp>

class playerController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(playerController)
public:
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
    // Places the player at `pos` at once, then stopPlayer().
    static void movePlayer(const glm::vec3& pos);
    // Records the player's current position in `destination`.
    static void stopPlayer();
    // Enables (true) or disables the capsule collider on the player object; nothing when there
    // is no player or it has no capsule collider.
    static void isPlayerCollision(bool opt);
};
