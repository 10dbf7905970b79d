#pragma once
// The VR input package's pointers, controller model and teleport receivers, as the game sees
// them.
//
// A pointer casts a physics ray (engine/Physics.h) from its object along the object's forward
// axis and reports the last object it hit: the laser pointer sits on the hand controller, the
// gaze pointer on the camera (its ray goes through the middle of the view, where the reticle
// is). The cast is made at most once per frame, the first time someone asks in that frame, so
// every reader in a frame sees the same answer whatever the update order; the pose used is the
// one the object has at that moment (the front end moves the controller and the head before
// the frame starts). A disabled pointer, or one on an inactive object, hits nothing. While the
// input names a pointer target (Input::pointerTarget, set by feeders that aim by name, such as
// input scripts) that is active, the ray goes from the pointer's object towards the target's
// aim point (engine/Physics.h) instead, as if the learner pointed at it: it hits the target
// unless something stands in front.
//
// ControllerModel stands for the drawn hand controller: the front end draws it while the
// behaviour is enabled and its object active. Drawing of the laser beam and the reticle is the
// front end's business too.
//
// TeleportReceiver sits on a teleport marker's object and moves the player there:
// - A teleport is asked for with teleport(hitPoint): by the game when the primary button is
//   released over the marker, and by the receiver itself each frame in which the hand
//   controller's teleport button is held while an enabled pointer rests on the receiver's
//   object (with that pointer's hit point).
// - It proceeds only when the marker is offered (see TeleportMarker) and `lockOut` seconds
//   (scaled time) have passed since this receiver's last teleport; the first one always
//   proceeds. The target is the hit point raised by `heightOffset`.
// - With `glide`, `glidedObject` moves from where it is to the target in a straight line over
//   `lockOut` seconds (linear in time) and is then set exactly on it; nothing else happens (no
//   event). A new glide replaces one still under way.
// - Otherwise the behaviour on the same object that implements TeleportMarker jumps (the game's
//   marker logic: hiding markers, turning the world, placing the player), or, without one,
//   `glidedObject` is put on the target at once; then `teleported` is raised. The event is shared
//   by all receivers (subscribers in order of subscription, see engine/Event.h).
#include "engine/ClassInfo.h"
#include "engine/Event.h"
#include "engine/Physics.h"
#include "engine/Routine.h"
#include "engine/Statics.h"

#include <limits>
#include <optional>

namespace engine {

class RayPointer : public Behaviour {
public:
    ENGINE_TRACK_ENABLED(RayPointer)
    float maxLength = unlimited;
    std::uint32_t layerMask = defaultRaycastLayers;

    // The object under the pointer in this frame, or none.
    Object* hitObject() const;
    // The hit itself (point and distance for drawing the beam), or none.
    std::optional<RaycastHit> lastHit() const;
    // This frame's ray: along the object's forward axis, or towards the pointer target.
    Ray ray() const;

    void onDisable() override { m_castFrame = -1; }

protected:
    template <class T> static void describePointer(ClassBuilder<T>& c) {
        c.field("maxLength", static_cast<float T::*>(&RayPointer::maxLength));
    }

private:
    void cast() const;
    mutable long m_castFrame = -1;
    mutable std::optional<RaycastHit> m_hit;
    mutable ObjectRef m_hitObject;
};

class LaserPointer : public RayPointer {
    ENGINE_BEHAVIOUR(LaserPointer)
public:
    static void describe(ClassBuilder<LaserPointer>& c) { describePointer(c); }
};

class GazePointer : public RayPointer {
    ENGINE_BEHAVIOUR(GazePointer)
public:
    static void describe(ClassBuilder<GazePointer>& c) { describePointer(c); }
};

class ControllerModel : public Behaviour {
    ENGINE_BEHAVIOUR(ControllerModel)
};

class TeleportReceiver;

// The hook through which a game puts its own marker logic into a teleport receiver: a behaviour
// on the receiver's object that also derives from TeleportMarker.
class TeleportMarker {
public:
    virtual ~TeleportMarker() = default;
    // Whether the marker is offered to the player now; one that is not does not teleport.
    virtual bool offered() const { return true; }
    // Carries out a jump (not a glide) to `target`; the receiver raises `teleported` after it.
    virtual void jump(TeleportReceiver& receiver, const glm::vec3& target) = 0;
};

class TeleportReceiver : public Behaviour {
    ENGINE_BEHAVIOUR(TeleportReceiver)
public:
    ObjectRef glidedObject; // moved by a glide (and by a jump when no marker logic is there)
    ObjectRef objectToFace; // optional: what the player faces after a jump
    float heightOffset = 0;
    bool glide = false;
    float lockOut = 0.5f; // seconds between two teleports through this receiver

    static inline Event<> teleported;
    ENGINE_RESET(teleported);

    static void describe(ClassBuilder<TeleportReceiver>& c);

    // Asks to teleport to `hitPoint` (see above); true when the teleport proceeds.
    bool teleport(const glm::vec3& hitPoint);
    bool gliding() const { return isRunning(m_glide); }
    void update() override;

private:
    Routine glideTo(glm::vec3 target);
    double m_last = -std::numeric_limits<double>::infinity();
    RoutineId m_glide = 0;
};

} // namespace engine
