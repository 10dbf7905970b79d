#pragma once
// Timed calls and routines of behaviours. Owned by the world; behaviours reach it through
// Behaviour::invoke / startRoutine. Every entry belongs to one behaviour and is dropped when
// that behaviour's object is destroyed or deactivated (a call marked keepWhileInactive only
// when it is destroyed); before running anything the scheduler checks that the owner still
// resolves, so stale work is dropped, never run.
#include "engine/Handle.h"
#include "engine/MethodKey.h"
#include "engine/Routine.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class World;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void addCall(BehaviourId owner, const MethodKey& key, std::function<void(Behaviour&)> fn, double due,
                 double rate, long frame, bool keepWhileInactive = false);
    void cancelCalls(std::uint64_t ownerUid, const MethodKey* key); // null key: all of them
    bool hasCall(std::uint64_t ownerUid, const MethodKey& key) const;

    RoutineId startRoutine(BehaviourId owner, Routine::Handle handle);
    void stopRoutine(RoutineId id);
    bool isRunning(RoutineId id) const;
    void stopRoutines(std::uint64_t ownerUid);
    // Every timed call and routine of this behaviour (its object is destroyed).
    void dropOwner(std::uint64_t ownerUid);
    // Its routines and the calls not marked keepWhileInactive (its object is deactivated).
    void dropInactive(std::uint64_t ownerUid);

    void runDue(World& world);
    void runEndOfFrame(World& world);
    void clear();
    std::size_t pendingCalls() const;
    std::size_t liveRoutines() const;

private:
    struct Call {
        std::uint64_t seq;
        BehaviourId owner;
        MethodKey key;
        std::function<void(Behaviour&)> fn;
        double due;
        double rate;
        long issuedFrame;
        bool keepWhileInactive = false;
        bool alive = true;
    };
    struct RoutineEntry {
        RoutineId id;
        BehaviourId owner;
        Routine::Handle handle;
        bool alive = true;
        bool running = false;
    };
    void resume(World& world, RoutineEntry& entry);
    void kill(RoutineEntry& entry);
    void drop(std::uint64_t ownerUid, bool keepMarked);
    void compact();

    std::vector<Call> m_calls;
    std::vector<std::unique_ptr<RoutineEntry>> m_routines;
    std::uint64_t m_nextSeq = 1;
    RoutineId m_nextRoutine = 1;
    int m_depth = 0; // >0 while running entries: compaction waits
};

} // namespace engine
