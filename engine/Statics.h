#pragma once
// The one registry of static state. Every class that keeps statics registers a reset
// function once (normally with a file-scope `engine::StaticReset` in its .cpp); `resetRun()`
// calls the world's reset and then every registered function, in registration order, so that
// a test case or a program start sees a fresh run.
#include <functional>

namespace engine {

class StaticReset {
public:
    explicit StaticReset(std::function<void()> reset);
};

// Replaces the world with a new, empty one and resets every registered static.
void resetRun();

} // namespace engine
