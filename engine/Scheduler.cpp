/*
 * Runs delayed calls and coroutines for behaviours: runDue handles what has come due in a frame,
 * runEndOfFrame the routines waiting for its end. Both run code that may add, cancel or stop
 * entries in the lists being walked. So cancelled entries are only marked dead, m_depth counts the
 * passes and resumes in progress, and compact erases the dead ones once it is back at zero.
 */
#include "engine/Scheduler.h"

#include "engine/Behaviour.h"
#include "engine/World.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {
// Frame times are sums of float deltas; a wait of 0.5 s at 60 frames per second must end on
// frame 30, not 31, when the sum comes out a hair short.
constexpr double epsilon = 1e-6;
} // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn its type; nothing leaves the coroutine, which then reaches its
        // final suspend and is destroyed by resume.
        throw;
    } catch (const std::exception& e) {
        World::instance().log().errorf("routine ended by an exception: {}", e.what());
    } catch (...) {
        World::instance().log().error("routine ended by an exception");
    }
}

// Turns the length of a wait into an end time: at 10 s on the clock, waitSeconds(0.5f) ends at
// 10.5. Counting starts at the co_await, not where the wait was made. The promise holds the result
// for runDue to read.
void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& w = World::instance();
    wait.issuedFrame = w.issuingFrame();
    if (wait.kind == Wait::Kind::Seconds) wait.until += w.clock().timeExact();
    if (wait.kind == Wait::Kind::Realtime) wait.until += w.clock().unscaledTimeExact();
    h.promise().wait = std::move(wait);
}

detail::WaitAwaiter waitSeconds(float s) { return {Wait{Wait::Kind::Seconds, s, 0, {}}}; }
detail::WaitAwaiter waitSecondsRealtime(float s) { return {Wait{Wait::Kind::Realtime, s, 0, {}}}; }
detail::WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0, 0, {}}}; }
detail::WaitAwaiter endOfFrame() { return {Wait{Wait::Kind::EndOfFrame, 0, 0, {}}}; }
detail::WaitAwaiter waitWhile(std::function<bool()> c) {
    return {Wait{Wait::Kind::While, 0, 0, std::move(c)}};
}
detail::WaitAwaiter waitUntil(std::function<bool()> c) {
    return {Wait{Wait::Kind::Until, 0, 0, std::move(c)}};
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::addCall(BehaviourId owner, const MethodKey& key, std::function<void(Behaviour&)> fn,
                        double due, double rate, long frame, bool keepWhileInactive) {
    m_calls.push_back({m_nextSeq++, owner, key, std::move(fn), due, rate, frame, keepWhileInactive});
}

// A null key cancels all calls of the owner.
void Scheduler::cancelCalls(std::uint64_t ownerUid, const MethodKey* key) {
    for (auto& c : m_calls)
        if (c.alive && c.owner.uid == ownerUid && (!key || c.key == *key)) c.alive = false;
    compact();
}

bool Scheduler::hasCall(std::uint64_t ownerUid, const MethodKey& key) const {
    return std::any_of(m_calls.begin(), m_calls.end(),
                       [&](const Call& c) { return c.alive && c.owner.uid == ownerUid && c.key == key; });
}

// The routine runs to its first suspend before the id is returned, so the id may already belong to
// a finished routine. An empty handle gives 0 and no entry.
RoutineId Scheduler::startRoutine(BehaviourId owner, Routine::Handle handle) {
    if (!handle) return 0;
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = m_nextRoutine++;
    entry->owner = owner;
    entry->handle = handle;
    RoutineEntry& e = *entry;
    m_routines.push_back(std::move(entry));
    RoutineId id = e.id;
    // The entry lives in a unique_ptr, so a routine that starts others while it runs does
    // not move it.
    resume(World::instance(), e);
    return id;
}

void Scheduler::stopRoutine(RoutineId id) {
    for (auto& r : m_routines)
        if (r->id == id && r->alive) kill(*r);
    compact();
}

bool Scheduler::isRunning(RoutineId id) const {
    return std::any_of(m_routines.begin(), m_routines.end(),
                       [&](auto& r) { return r->id == id && r->alive; });
}

void Scheduler::stopRoutines(std::uint64_t ownerUid) {
    for (auto& r : m_routines)
        if (r->alive && r->owner.uid == ownerUid) kill(*r);
    compact();
}

void Scheduler::dropOwner(std::uint64_t ownerUid) { drop(ownerUid, false); }

void Scheduler::dropInactive(std::uint64_t ownerUid) { drop(ownerUid, true); }

// keepMarked spares calls flagged keepWhileInactive; routines have no such flag and all stop.
void Scheduler::drop(std::uint64_t ownerUid, bool keepMarked) {
    for (auto& c : m_calls)
        if (c.owner.uid == ownerUid && !(keepMarked && c.keepWhileInactive)) c.alive = false;
    for (auto& r : m_routines)
        if (r->alive && r->owner.uid == ownerUid) kill(*r);
    compact();
}

void Scheduler::kill(RoutineEntry& e) {
    e.alive = false;
    // A routine that stops itself (or its own object) is destroyed after it suspends.
    if (!e.running && e.handle) {
        // The handle is cleared first, so code run by the destructors of the routine's locals
        // cannot destroy it twice.
        auto h = std::exchange(e.handle, {});
        h.destroy();
    }
}

void Scheduler::resume(World& world, RoutineEntry& e) {
    if (!world.resolve(e.owner)) {
        kill(e);
        return;
    }
    // A depth above zero keeps compact from erasing this entry while its coroutine is on the
    // stack.
    ++m_depth;
    e.running = true;
    e.handle.resume();
    e.running = false;
    --m_depth;
    // Either it ran to its end, or kill found it running and left the destruction to this point.
    if (e.handle.done() || !e.alive) {
        e.alive = false;
        auto h = std::exchange(e.handle, {});
        h.destroy();
    }
}

void Scheduler::runDue(World& world) {
    const double now = world.clock().timeExact();
    const double nowReal = world.clock().unscaledTimeExact();
    const long frame = world.clock().frameCount();
    ++m_depth;

    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_calls.size(); ++i) {
        const Call& c = m_calls[i];
        if (c.alive && c.issuedFrame < frame && c.due <= now + epsilon) due.push_back(i);
    }
    // Equal due times run in the order the calls were added.
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return m_calls[a].due != m_calls[b].due ? m_calls[a].due < m_calls[b].due
                                                : m_calls[a].seq < m_calls[b].seq;
    });
    for (std::size_t i : due) {
        // A call run earlier in this pass may have cancelled this one.
        if (!m_calls[i].alive) continue;
        Behaviour* owner = world.resolve(m_calls[i].owner);
        if (!owner) {
            m_calls[i].alive = false;
            continue;
        }
        std::function<void(Behaviour&)> fn;
        if (m_calls[i].rate > 0) {
            // Steps from the old due time, not from now, so the rate does not drift. With due 1.0,
            // rate 0.1 and now 1.35 it runs once, is next due at 1.1 and catches up one run per
            // frame.
            m_calls[i].due += m_calls[i].rate;
            m_calls[i].issuedFrame = frame;
            fn = m_calls[i].fn;
        } else {
            // Dead before it runs, so hasCall does not count it and the method can schedule itself
            // anew.
            m_calls[i].alive = false;
            fn = std::move(m_calls[i].fn);
        }
        fn(*owner); // may add or cancel calls: m_calls is indexed, never referenced, across this
    }

    // Routines started during this pass lie beyond count and are left for a later frame.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *m_routines[i];
        if (!e.alive || e.running) continue;
        const Wait& w = e.handle.promise().wait;
        if (w.issuedFrame >= frame) continue;
        bool ready = false;
        switch (w.kind) {
        case Wait::Kind::Seconds:
            ready = now + epsilon >= w.until;
            break;
        case Wait::Kind::Realtime:
            ready = nowReal + epsilon >= w.until;
            break;
        case Wait::Kind::NextFrame:
            ready = true;
            break;
        case Wait::Kind::While:
            ready = !w.condition();
            break;
        case Wait::Kind::Until:
            ready = w.condition();
            break;
        case Wait::Kind::EndOfFrame:
        case Wait::Kind::None:
            break;
        }
        if (ready) resume(world, e);
    }
    --m_depth;
    compact();
}

void Scheduler::runEndOfFrame(World& world) {
    ++m_depth;
    // Gathered first, so a routine that awaits endOfFrame again is not resumed twice in one pass.
    // The pointers hold because entries live on the heap and compact is off meanwhile.
    std::vector<RoutineEntry*> ready;
    for (auto& r : m_routines)
        if (r->alive && !r->running && r->handle.promise().wait.kind == Wait::Kind::EndOfFrame)
            ready.push_back(r.get());
    for (auto* e : ready)
        if (e->alive) resume(world, *e);
    --m_depth;
    compact();
}

void Scheduler::compact() {
    if (m_depth > 0) return;
    std::erase_if(m_calls, [](const Call& c) { return !c.alive; });
    std::erase_if(m_routines, [](const auto& r) { return !r->alive && !r->running; });
}

void Scheduler::clear() {
    // Dropping a handle does not free its coroutine frame, so it is destroyed by hand.
    for (auto& r : m_routines)
        if (r->handle) {
            auto h = std::exchange(r->handle, {});
            h.destroy();
        }
    m_routines.clear();
    m_calls.clear();
}

// Dead entries can stay in the list until compact runs, so they are left out.
std::size_t Scheduler::pendingCalls() const {
    return std::count_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return c.alive; });
}

std::size_t Scheduler::liveRoutines() const {
    return std::count_if(m_routines.begin(), m_routines.end(), [](const auto& r) { return r->alive; });
}

} // namespace engine
