#pragma once
// Stable identities for objects and behaviours: an index into the world's slot table plus a
// generation count, so that a handle to a destroyed object resolves to nothing instead of
// to freed or reused memory.
#include <cstdint>
#include <functional>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 means "no object"

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// A behaviour is found through its object and its world-unique id.
struct BehaviourId {
    ObjectId object;
    std::uint64_t uid = 0;

    explicit operator bool() const { return uid != 0; }
    friend bool operator==(const BehaviourId&, const BehaviourId&) = default;
};

} // namespace engine

template <> struct std::hash<engine::ObjectId> {
    std::size_t operator()(const engine::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t(id.generation) << 32) | id.index);
    }
};
