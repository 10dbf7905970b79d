#pragma once
// The one registry of static state. Each static that a run may change registers its reset where
// it is declared, with ENGINE_RESET; `resetRun()` replaces the world and then resets every
// registered static to the value it had at program start, so that a test case or a program
// start sees a fresh run.
//
//   static inline float wipeSpeed = 0.5f;
//   ENGINE_RESET(wipeSpeed);
//
// A value that cannot be copied (an Event) is cleared instead. For anything else, a file-scope
// `engine::StaticReset reset([] { ... });` registers a function of its own.
#include <functional>
#include <type_traits>

namespace engine {

class StaticReset {
public:
    explicit StaticReset(std::function<void()> reset);
    // Resets `var` to its value now (at program start, when declared with ENGINE_RESET).
    template <class T>
    requires(!std::is_invocable_v<T&>) explicit StaticReset(T& var) : StaticReset(resetterFor(var)) {}

private:
    template <class T> static std::function<void()> resetterFor(T& var) {
        if constexpr (std::is_copy_assignable_v<T>)
            return [&var, initial = var] { var = initial; };
        else
            return [&var] { var.clear(); };
    }
};

// Replaces the world with a new, empty one and resets every registered static.
void resetRun();

} // namespace engine

// Registers the reset of a static member declared just before it (see above).
#define ENGINE_RESET(var)                                                                                    \
    [[gnu::used]] static inline const ::engine::StaticReset var##Reset_ { var }
