#pragma once
// A behaviour: a component on an object with lifecycle hooks that the world calls.
//
// | hook               | when                                                                  |
// |--------------------|-----------------------------------------------------------------------|
// | awake              | once, when the object is first active in the hierarchy (at once: inside|
// |                    | addComponent, instantiate or setActive), even if the behaviour is     |
// |                    | disabled                                                              |
// | onEnable           | right after awake, and each time the behaviour becomes active and     |
// |                    | enabled again                                                         |
// | start              | once, before the behaviour's first update, in the start phase of the  |
// |                    | frame (the next frame for behaviours enabled after that phase)        |
// | update, lateUpdate | every frame while active and enabled, after start                    |
// | onDisable          | when it stops being active and enabled, and at destruction            |
// | onDestroy          | at the end of the frame in which its object was destroyed (only if     |
// |                    | awake ran)                                                            |
// | onTriggerEnter     | when another object's collider enters this object's trigger volume    |
// | onApplicationQuit  | once, when the program quits, before everything is destroyed          |
// | onPointer...,      | UI pointer events from the current UI event system, in its update     |
// | on...Drag          | (engine/ui/EventSystem.h says which object gets which event)           |
//
// Across a hierarchy the hooks run parent first, then the children in order, and on one
// object in the order the behaviours were added. awake and onEnable of an object being built
// (a scene load, an instantiated template) run only when the whole copy exists, so a hook may
// look at its siblings and children and find by name or tag every object built with it; a
// behaviour added to an already active object gets awake/onEnable inside addComponent, before
// the caller can set its fields.
//
// Timed calls and routines belong to the behaviour: they are dropped when its object is
// destroyed or deactivated (not when only the behaviour is disabled). A timed call made with
// WhenInactive::Keep is the exception: it may be scheduled on an inactive object, survives
// deactivation and runs whatever the object's state; only destruction drops it.
#include "engine/Handle.h"
#include "engine/MethodKey.h"
#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Object;
class Transform;
struct PointerEvent;
class ClassInfo;
class World;

// What a timed call does when its object is (or becomes) inactive before it is due.
enum class WhenInactive { Drop, Keep };

class Behaviour {
public:
    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual const ClassInfo& classInfo() const = 0;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Object& /*other*/) {}
    virtual void onApplicationQuit() {}

    // UI pointer hooks. The event system delivers each to the behaviours of one object (the
    // first up the hierarchy from the element under the pointer that overrides the hook; for
    // enter and exit, each object of the hovered chain), only while they are active and enabled.
    virtual void onPointerEnter(PointerEvent& /*event*/) {}
    virtual void onPointerExit(PointerEvent& /*event*/) {}
    virtual void onPointerDown(PointerEvent& /*event*/) {}
    virtual void onPointerUp(PointerEvent& /*event*/) {}
    virtual void onPointerClick(PointerEvent& /*event*/) {}
    virtual void onBeginDrag(PointerEvent& /*event*/) {}
    virtual void onDrag(PointerEvent& /*event*/) {}
    virtual void onEndDrag(PointerEvent& /*event*/) {}

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return m_started; }

    Object& gameObject() const { return *m_object; }
    Transform& transform() const;
    BehaviourId id() const;
    std::uint64_t uid() const { return m_uid; }

    // Calls `fn` on this behaviour after `delay` seconds of scaled time (never within the
    // frame that scheduled it), and then every `rate` seconds if rate > 0.
    template <class T> void invoke(void (T::*fn)(), float delay, WhenInactive inactive = WhenInactive::Drop) {
        invokeRepeating(fn, delay, 0.0f, inactive);
    }
    template <class T>
    void invokeRepeating(void (T::*fn)(), float delay, float rate,
                         WhenInactive inactive = WhenInactive::Drop) {
        scheduleCall(
            methodKey(fn), [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); }, delay, rate, inactive);
    }
    // Cancels every pending call of `fn` on this behaviour.
    template <class T> void cancelInvoke(void (T::*fn)()) { cancelCalls(methodKey(fn)); }
    void cancelAllInvokes();
    template <class T> bool isInvoking(void (T::*fn)()) const { return hasCall(methodKey(fn)); }

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool isRunning(RoutineId id) const;

private:
    friend class World;
    friend class Object;

    void scheduleCall(const MethodKey& key, std::function<void(Behaviour&)> fn, float delay, float rate,
                      WhenInactive inactive);
    void cancelCalls(const MethodKey& key);
    bool hasCall(const MethodKey& key) const;

    Object* m_object = nullptr;
    std::uint64_t m_uid = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_enableDelivered = false; // onEnable ran and its onDisable is still owed
    bool m_destroyed = false;
    std::uint32_t m_enabledIndex = 0; // place in its World::enabled list while listed
};

} // namespace engine
