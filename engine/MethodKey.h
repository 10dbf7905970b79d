#pragma once
// Identity of a member function, so that "the same object and operation" can be recognised
// when a timed call is cancelled or an event subscription is removed by a fresh expression.
#include <array>
#include <cstring>
#include <typeinfo>

namespace engine {

struct MethodKey {
    const std::type_info* type = nullptr; // the member-pointer type, which names the class
    std::array<unsigned char, 16> bytes{};

    friend bool operator==(const MethodKey& a, const MethodKey& b) {
        return (a.type == b.type || (a.type && b.type && *a.type == *b.type)) && a.bytes == b.bytes;
    }
};

template <class M> MethodKey methodKey(M member) {
    static_assert(sizeof(M) <= 16, "member function pointers larger than 16 bytes are not supported");
    MethodKey key;
    key.type = &typeid(M);
    std::memcpy(key.bytes.data(), &member, sizeof(M));
    return key;
}

} // namespace engine
