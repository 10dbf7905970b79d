#pragma once
// The registry of enabled components by type: the engine's subsystems (physics, the UI layer)
// and front ends walk "every enabled collider / canvas / drawable" through it each frame instead
// of scanning the world. A base class opts its whole family in:
//
//   class Collider : public Behaviour {
//       ENGINE_BEHAVIOUR(Collider)
//       ENGINE_TRACK_ENABLED(Collider)   // every Collider subclass is listed as a Collider
//   };
//   for (Collider* c : world.enabled<Collider>()) ...
//
// A component is listed from just before its onEnable until just before its onDisable (so while
// it is active and enabled), in the order components were enabled. A class is tracked under one
// type: the nearest base that says ENGINE_TRACK_ENABLED.
//
// Walking the list while hooks run is safe: components enabled meanwhile are appended (and
// visited), components disabled meanwhile are skipped; the list is compacted between frames.
#include <cstddef>
#include <vector>

#define ENGINE_TRACK_ENABLED(T) using engineTracked_ = T;

namespace engine {

class Behaviour;

namespace detail {
std::size_t nextTrackedSlot();
template <class T> std::size_t trackedSlot() {
    static const std::size_t slot = nextTrackedSlot();
    return slot;
}
} // namespace detail

template <class T> class EnabledView {
public:
    explicit EnabledView(const std::vector<Behaviour*>* list) : m_list(list) {}

    class iterator {
    public:
        iterator(const std::vector<Behaviour*>* list, std::size_t i) : m_list(list), m_i(i) { skip(); }
        T* operator*() const { return static_cast<T*>((*m_list)[m_i]); }
        iterator& operator++() {
            ++m_i;
            skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return done() == o.done() && (done() || m_i == o.m_i); }

    private:
        bool done() const { return !m_list || m_i >= m_list->size(); }
        void skip() {
            while (!done() && !(*m_list)[m_i]) ++m_i;
        }
        const std::vector<Behaviour*>* m_list;
        std::size_t m_i;
    };

    iterator begin() const { return {m_list, 0}; }
    iterator end() const { return {m_list, static_cast<std::size_t>(-1)}; }
    bool empty() const { return begin() == end(); }
    // Upper bound of the number listed (disabled entries may still hold places until compaction).
    std::size_t capacity() const { return m_list ? m_list->size() : 0; }

private:
    const std::vector<Behaviour*>* m_list;
};

} // namespace engine
