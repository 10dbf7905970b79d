/*
 * Passes a behaviour's enabling, timed calls and routines on to its world, whose scheduler files
 * them under the behaviour's id or uid. Apart from id, isActiveAndEnabled and setEnabled, the
 * methods here use m_object unchecked, so the behaviour must already be attached to an object.
 */
#include "engine/Behaviour.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

Transform& Behaviour::transform() const { return m_object->transform(); }

BehaviourId Behaviour::id() const { return {m_object ? m_object->id() : ObjectId{}, m_uid}; }

bool Behaviour::isActiveAndEnabled() const { return m_enabled && m_object && m_object->activeInHierarchy(); }

void Behaviour::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // Stored before the world is told, so that it sees the new value. Setting the same value again
    // returns above and notifies nobody.
    m_enabled = enabled;
    if (m_object) m_object->world().behaviourEnabledChanged(*this);
}

void Behaviour::scheduleCall(const MethodKey& key, std::function<void(Behaviour&)> fn, float delay,
                             float rate, WhenInactive inactive) {
    auto& w = m_object->world();
    if (inactive == WhenInactive::Drop && !m_object->activeInHierarchy()) {
        w.log().warningf("{}: timed call on an inactive object is ignored", m_object->path());
        return;
    }
    // The due time is absolute: a delay of 2 at clock time 5 is due at 7. The issuing frame goes
    // along because a call must not run within the frame that scheduled it.
    w.scheduler().addCall(id(), key, std::move(fn), w.clock().timeExact() + delay, rate, w.issuingFrame(),
                          inactive == WhenInactive::Keep);
}

void Behaviour::cancelCalls(const MethodKey& key) { m_object->world().scheduler().cancelCalls(m_uid, &key); }

// A null key stands for every method, where cancelCalls passes one key to match.
void Behaviour::cancelAllInvokes() { m_object->world().scheduler().cancelCalls(m_uid, nullptr); }

bool Behaviour::hasCall(const MethodKey& key) const {
    return m_object->world().scheduler().hasCall(m_uid, key);
}

RoutineId Behaviour::startRoutine(Routine routine) {
    auto& w = m_object->world();
    // Only the object's activity counts, so a disabled behaviour on an active object can still
    // start a routine. The returned 0 means none was started.
    if (!m_object->activeInHierarchy()) {
        w.log().warningf("{}: routine on an inactive object is not started", m_object->path());
        return 0;
    }
    return w.scheduler().startRoutine(id(), routine.release());
}

void Behaviour::stopRoutine(RoutineId id) { m_object->world().scheduler().stopRoutine(id); }

void Behaviour::stopAllRoutines() { m_object->world().scheduler().stopRoutines(m_uid); }

bool Behaviour::isRunning(RoutineId id) const { return m_object->world().scheduler().isRunning(id); }

} // namespace engine
