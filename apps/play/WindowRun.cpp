#include "WindowRun.h"

#include "engine/World.h"

#include <algorithm>

namespace play {

WindowRun::WindowRun(std::unique_ptr<frontend::Window> window, std::vector<Screenshot> shots,
                     bool endAfterShots)
    : m_window(std::move(window)), m_shots(std::move(shots)), m_endAfterShots(endAfterShots) {
    std::stable_sort(m_shots.begin(), m_shots.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void WindowRun::start(engine::World& world) { m_window->attach(world); }

bool WindowRun::beforeFrame(engine::World& world) {
    if (!m_error.empty()) return false;
    if (m_endAfterShots && !m_shots.empty() && m_next >= m_shots.size()) return false;
    if (!m_window->pumpEvents(world)) return false;
    m_window->aim(world);
    return true;
}

float WindowRun::delta(float fixed) {
    if (m_window->options().fixedDelta) return fixed;
    float real = m_window->realDelta();
    return real > 0 ? real : fixed;
}

void WindowRun::afterFrame(engine::World& world, float delta) {
    m_window->present(world, delta);
    // Times are compared with a little slack: a time the fixed delta reaches exactly may sum
    // to a hair below it.
    const double now = world.clock().unscaledTimeExact() + 1e-6;
    while (m_next < m_shots.size() && m_shots[m_next].time <= now) {
        if (auto written = m_window->screenshot(m_shots[m_next].file); !written) {
            m_error = m_shots[m_next].file.string() + ": cannot write the screenshot: " + written.error();
            return;
        }
        ++m_next;
    }
}

} // namespace play
