#pragma once
// The window around the runner's frames for tests: a fixed delta, the window's events read
// and the frame drawn around each step; `act` runs before each frame's events are read (to
// push SDL events, look at the world) and returns false to end the run.
#include "Runner.h"
#include "frontend/Window.h"

#include <functional>

namespace frontend_test {

class Driver : public play::FrameHooks {
public:
    explicit Driver(frontend::Window& window, std::function<bool(engine::World&)> act = {})
        : m_window(window), m_act(std::move(act)) {}
    void start(engine::World& world) override { m_window.attach(world); }
    bool beforeFrame(engine::World& world) override {
        return (!m_act || m_act(world)) && m_window.pumpEvents(world);
    }
    float delta(float fixed) override { return fixed; }
    void afterFrame(engine::World& world, float delta) override { m_window.present(world, delta); }

private:
    frontend::Window& m_window;
    std::function<bool(engine::World&)> m_act;
};

} // namespace frontend_test
