#pragma once
// A world-state step that switches the colliders of the object named `item` on or off
// (`useCollisions`) when the step starts and, with `restoreOnSceneEnd`, to the opposite state
// when the step goes (whatever state they had before).
//
// Without `allChildren` the object's box collider is switched, or else its mesh collider; with
// it, every box and mesh collider of the object and its active descendants. The object is
// expected to be active when the step starts; when it is missing, or carries no collider, the
// step logs that and changes nothing.
#include "engine/Engine.h"

#include <string>
#include <vector>

namespace engine {
class BoxCollider;
class MeshCollider;
} // namespace engine

class colliderToggle : public engine::Behaviour {
    ENGINE_BEHAVIOUR(colliderToggle)
public:
    bool useCollisions = false;
    std::string item;
    bool allChildren = false;
    bool restoreOnSceneEnd = true;
    // Run time: the colliders changed.
    std::vector<engine::Ref<engine::BoxCollider>> boxes;
    std::vector<engine::Ref<engine::MeshCollider>> meshes;

    static void describe(engine::ClassBuilder<colliderToggle>& c);
    void start() override;
    void onDisable() override;
};
