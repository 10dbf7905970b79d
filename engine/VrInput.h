#pragma once
// The VR input package's pointers and controller model, as the game sees them.
//
// A pointer casts a physics ray (engine/Physics.h) from its object along the object's forward
// axis and reports the last object it hit: the laser pointer sits on the hand controller, the
// gaze pointer on the camera (its ray goes through the middle of the view, where the reticle
// is). The cast is made at most once per frame, the first time someone asks in that frame, so
// every reader in a frame sees the same answer whatever the update order; the pose used is the
// one the object has at that moment (the front end moves the controller and the head before
// the frame starts). A disabled pointer, or one on an inactive object, hits nothing.
//
// ControllerModel stands for the drawn hand controller: the front end draws it while the
// behaviour is enabled and its object active. Drawing of the laser beam and the reticle is the
// front end's business too.
//
// TeleportReceiver sits on a teleport marker. For now only the receivers' shared event exists:
// `teleported` is raised after the player has teleported through any receiver (subscribers in
// order of subscription, see engine/Event.h). The receiver's settings and the jump itself are
// not here yet, so nothing raises it but code that moves the player.
#include "engine/ClassInfo.h"
#include "engine/Event.h"
#include "engine/Physics.h"
#include "engine/Statics.h"

#include <optional>

namespace engine {

class RayPointer : public Behaviour {
public:
    float maxLength = unlimited;
    std::uint32_t layerMask = defaultRaycastLayers;

    // The object under the pointer in this frame, or none.
    Object* hitObject() const;
    // The hit itself (point and distance for drawing the beam), or none.
    std::optional<RaycastHit> lastHit() const;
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

class TeleportReceiver : public Behaviour {
    ENGINE_BEHAVIOUR(TeleportReceiver)
public:
    static inline Event<> teleported;
    ENGINE_RESET(teleported);
};

} // namespace engine
