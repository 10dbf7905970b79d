#pragma once
// Physics: colliders, ray casts and trigger volumes. There is no dynamics: nothing falls or
// pushes; objects move only when code moves them.
//
// Colliders are behaviours. A collider takes part in ray casts and trigger checks while it is
// enabled and its object is active in the hierarchy, and never otherwise. Shapes follow the
// object's world position, rotation and scale:
//
// | collider        | shape                                                                   |
// |-----------------|-------------------------------------------------------------------------|
// | BoxCollider     | a box of `size` around `center` (local units)                           |
// | SphereCollider  | a sphere of `radius` (scaled by the largest axis scale)                 |
// | CapsuleCollider | a capsule of `radius` and total `height` along the local axis `direction`|
// | MeshCollider    | the mesh's bounds: a box of `size` around `center`. Triangles are not   |
// |                 | tested; an object whose mesh is far from box-shaped is hit on its bounds |
//
// Ray casts (Physics::raycast, raycastAll) hit colliders whose object's layer is in the mask
// (by default every layer but IgnoreRaycast), nearest first; a ray that starts inside a shape
// does not hit that shape. Trigger colliders are hit too unless the query says otherwise.
//
// Trigger volumes: once per frame, in the input phase (before starts and updates, with the
// positions the previous frame left), every trigger collider is checked against every other
// collider of another object; each pair that overlaps now and did not at the previous check
// calls onTriggerEnter(other object) on the enabled behaviours of the trigger's object. A pair
// that stops overlapping (or whose collider is switched off) can enter again later. There are
// no rigid bodies: any two colliders can meet, moving or not.
//
// Not for: contacts between solid colliders, forces, continuous collision (a collider that
// jumps through a trigger within one frame does not enter it).
#include "engine/ClassInfo.h"
#include "engine/Services.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace engine {

class Object;
class World;

inline constexpr float unlimited = std::numeric_limits<float>::infinity();

// Layers are 0..31 (Object::layer). The default ray casts skip IgnoreRaycast.
namespace layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
} // namespace layers
inline constexpr std::uint32_t allLayers = 0xffffffffu;
inline constexpr std::uint32_t defaultRaycastLayers = allLayers & ~(1u << layers::IgnoreRaycast);

enum class TriggerHits { Collide, Ignore };

struct Ray {
    glm::vec3 origin{0, 0, 0};
    glm::vec3 direction{0, 0, 1}; // unit length
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

class Collider;

struct RaycastHit {
    Collider* collider = nullptr; // valid within the frame of the query
    glm::vec3 point{0, 0, 0};
    glm::vec3 normal{0, 0, 0};
    float distance = 0;
    Object& object() const;
};

// A collider's shape in world space: an oriented box, or a capsule (a sphere is a capsule
// whose two end points coincide).
struct WorldShape {
    enum class Kind { Box, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 center{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 halfExtents{0, 0, 0};   // box
    glm::vec3 a{0, 0, 0}, b{0, 0, 0}; // capsule segment
    float radius = 0;                 // capsule
};

// Distance along the ray to the shape, or none (also when the ray starts inside it).
std::optional<float> intersect(const WorldShape& shape, const Ray& ray, glm::vec3* normal = nullptr);
bool overlaps(const WorldShape& a, const WorldShape& b);

// Where to aim to hit `object`: the centre of its first collider, else its position.
glm::vec3 aimPoint(const Object& object);

class Collider : public Behaviour {
public:
    ENGINE_TRACK_ENABLED(Collider)
    bool isTrigger = false;
    glm::vec3 center{0, 0, 0};

    void onDisable() override;
    virtual WorldShape worldShape() const = 0;

protected:
    template <class T> static void describeCollider(ClassBuilder<T>& c) {
        c.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .field("center", static_cast<glm::vec3 T::*>(&Collider::center));
    }
    WorldShape boxShape(const glm::vec3& size) const;
};

class BoxCollider : public Collider {
    ENGINE_BEHAVIOUR(BoxCollider)
public:
    glm::vec3 size{1, 1, 1};
    static void describe(ClassBuilder<BoxCollider>& c);
    WorldShape worldShape() const override { return boxShape(size); }
};

class SphereCollider : public Collider {
    ENGINE_BEHAVIOUR(SphereCollider)
public:
    float radius = 0.5f;
    static void describe(ClassBuilder<SphereCollider>& c);
    WorldShape worldShape() const override;
};

class CapsuleCollider : public Collider {
    ENGINE_BEHAVIOUR(CapsuleCollider)
public:
    enum Axis : std::int32_t { X = 0, Y = 1, Z = 2 };
    float radius = 0.5f;
    float height = 2; // end to end, including both caps
    Axis direction = Y;
    static void describe(ClassBuilder<CapsuleCollider>& c);
    WorldShape worldShape() const override;
};

// Collides with its mesh's bounds (see the table above).
class MeshCollider : public Collider {
    ENGINE_BEHAVIOUR(MeshCollider)
public:
    glm::vec3 size{1, 1, 1}; // the mesh's bounding box, centred on `center`
    static void describe(ClassBuilder<MeshCollider>& c);
    WorldShape worldShape() const override { return boxShape(size); }
};

ENGINE_ENUM_NAMES(CapsuleCollider::Axis, X, Y, Z)

// The physics service (World::service<Physics>()). Tests may install their own before the
// scene that needs it is built; colliders report themselves to whichever service is installed
// when they are switched on or off.
class Physics : public Service {
public:
    using ServiceInterface = Physics;
    static constexpr int pollOrder = 20;
    // The nearest hit within maxDistance, or none.
    virtual std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = unlimited,
                                              std::uint32_t layerMask = defaultRaycastLayers,
                                              TriggerHits triggers = TriggerHits::Collide) = 0;
    // Every hit within maxDistance, nearest first.
    virtual std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = unlimited,
                                               std::uint32_t layerMask = defaultRaycastLayers,
                                               TriggerHits triggers = TriggerHits::Collide) = 0;
    // A collider stops being listed (World::enabled<Collider>()): forget what it touched.
    virtual void colliderDisabled(Collider&) {}
    // Once per frame, in the input phase: delivers trigger entries.
    void poll(World&) override {}
};

// The engine's own physics: tests every live collider (no spatial index; levels of a few
// hundred colliders are its scale).
class ColliderPhysics : public Physics {
public:
    explicit ColliderPhysics(World& world) : m_world(world) {}
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = unlimited,
                                      std::uint32_t layerMask = defaultRaycastLayers,
                                      TriggerHits triggers = TriggerHits::Collide) override;
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = unlimited,
                                       std::uint32_t layerMask = defaultRaycastLayers,
                                       TriggerHits triggers = TriggerHits::Collide) override;
    void colliderDisabled(Collider& c) override;
    void poll(World& world) override;

private:
    World& m_world; // its colliders: World::enabled<Collider>(), in switch-on order
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_contacts; // (trigger uid, other uid)
};

} // namespace engine
