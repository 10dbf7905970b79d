// The frame time of the sample level played with its shipped script, in the window at
// 1280 × 720 (hidden, drawn by whatever OpenGL the display has: Mesa's software renderer under
// Xvfb), split into the simulation (World::step), the world's drawing and the UI's drawing
// (each waited for with glFinish, so the GPU's work counts where it is caused), beside the
// headless frame of the same playthrough in the same run. Figures are milliseconds per frame,
// the mean over the playthrough's frames, and its 95th percentile.
#include "InputScript.h"
#include "Runner.h"
#include "engine/Engine.h"
#include "engine/level/Level.h"
#include "frontend/Window.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <numeric>
#include <spdlog/spdlog.h>

namespace {

const std::string source = TRAINER_SOURCE_DIR;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Samples {
    std::vector<double> values;
    double mean() const {
        return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    }
    double p95() const {
        if (values.empty()) return 0;
        auto v = values;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.95))];
    }
};

// Times each frame's step and, with a window, its drawing.
class Timing : public play::FrameHooks {
public:
    explicit Timing(frontend::Window* window) : m_window(window) {}
    void start(engine::World& world) override {
        if (m_window) m_window->attach(world);
    }
    bool beforeFrame(engine::World& world) override { return !m_window || m_window->pumpEvents(world); }
    float delta(float fixed) override {
        m_stepStart = Clock::now();
        return fixed;
    }
    void afterFrame(engine::World& world, float delta) override {
        sim.values.push_back(ms(Clock::now() - m_stepStart));
        if (!m_window) return;
        m_window->present(world, delta);
        world3d.values.push_back(m_window->lastTimes().world);
        ui.values.push_back(m_window->lastTimes().ui);
        frame.values.push_back(sim.values.back() + world3d.values.back() + ui.values.back());
    }
    Samples sim, world3d, ui, frame;

private:
    frontend::Window* m_window;
    Clock::time_point m_stepStart;
};

Timing playthrough(frontend::Window* window) {
    auto level = engine::Level::load(source + "/levels/sample");
    auto script = play::InputScript::load(source + "/levels/sample/playthrough.input");
    if (!level || !script) throw std::runtime_error("the sample level or its script does not load");
    Timing timing(window);
    play::RunOptions options;
    options.seconds = 60;
    options.script = &*script;
    options.hooks = &timing;
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    play::run(*level, options);
    engine::resetRun();
    return timing;
}

void report(benchmark::State& state, const char* name, const Samples& s) {
    state.counters[std::string(name) + "_ms"] = s.mean();
    state.counters[std::string(name) + "_p95_ms"] = s.p95();
}

void HeadlessFrame(benchmark::State& state) {
    for (auto _ : state) {
        Timing t = playthrough(nullptr);
        report(state, "sim", t.sim);
        state.counters["frames"] = static_cast<double>(t.sim.values.size());
    }
}
BENCHMARK(HeadlessFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void WindowFrame(benchmark::State& state) {
    frontend::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.fixedDelta = true;
    o.sound = false;
    auto window = frontend::Window::open(o, source + "/levels/sample");
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    (*window)->measure = true;
    for (auto _ : state) {
        Timing t = playthrough(window->get());
        report(state, "frame", t.frame);
        report(state, "sim", t.sim);
        report(state, "world", t.world3d);
        report(state, "ui", t.ui);
        state.counters["frames"] = static_cast<double>(t.frame.values.size());
    }
}
BENCHMARK(WindowFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::off); // the playthrough's own warnings are not the figures
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
