#pragma once
// Routines: C++20 coroutines owned by a behaviour and resumed by the world's frame loop.
//
//   engine::Routine blink() {                 // a member function of a behaviour
//       co_await engine::waitSeconds(0.5f);
//       ...
//   }
//   startRoutine(blink());
//
// A started routine runs at once up to its first co_await, inside startRoutine. It is then
// resumed by the world: waitSeconds / waitSecondsRealtime and nextFrame / waitWhile /
// waitUntil in the "routines" phase of a later frame (never the frame in which it suspended),
// endOfFrame in the end-of-frame phase of the current frame. The routine is destroyed (its
// locals freed, nothing after the co_await runs) when its behaviour's object is destroyed or
// deactivated, or when it is stopped.
//
// Traps:
//  - A routine's parameters are copied into its frame, but references and pointers are not
//    followed: never pass a reference to a local of the caller, and never write a routine as
//    a capturing lambda (the lambda object, and with it the captures, dies when the
//    expression ends while the routine lives on). Use a member function with by-value
//    parameters; `this` is safe because the routine dies with its behaviour.
//  - Only the waits below may be awaited.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

struct Wait {
    enum class Kind { None, Seconds, Realtime, NextFrame, EndOfFrame, While, Until };
    Kind kind = Kind::None;
    double until = 0;     // absolute time for Seconds (scaled) and Realtime (unscaled)
    long issuedFrame = 0; // frame in which the routine suspended
    std::function<bool()> condition;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        Wait wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // Engine use: hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

using RoutineId = std::uint64_t;

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

detail::WaitAwaiter waitSeconds(float seconds);         // scaled time
detail::WaitAwaiter waitSecondsRealtime(float seconds); // unscaled time
detail::WaitAwaiter nextFrame();
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter waitWhile(std::function<bool()> condition);
detail::WaitAwaiter waitUntil(std::function<bool()> condition);

} // namespace engine
