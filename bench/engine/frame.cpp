// One frame of the world with 10,000 behaviours whose update is empty, beside a plain loop of
// 10,000 virtual calls: the difference is what the engine's frame costs on top of the calls.
#include "engine/Engine.h"
#include "engine/World.h"
#include "plain_calls.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int behaviours = 10'000;

class Idle : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Idle)
public:
    void update() override {}
};
void worldFrame(benchmark::State& state) {
    engine::resetRun();
    auto& w = engine::world();
    for (int i = 0; i < behaviours; ++i) w.createObject("Idle").addComponent<Idle>();
    w.step(1.0f / 60.0f); // the starts
    for (auto _ : state) w.step(1.0f / 60.0f);
    state.counters["per_behaviour_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * behaviours,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::resetRun();
}
BENCHMARK(worldFrame)->Name("frame/world_10000_empty_updates")->Unit(benchmark::kMicrosecond);

void plainLoop(benchmark::State& state) {
    auto updaters = bench::makePlainUpdaters(behaviours);
    for (auto _ : state) {
        for (auto& u : updaters) u->update();
        benchmark::ClobberMemory();
    }
    state.counters["per_behaviour_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * behaviours,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(plainLoop)->Name("frame/plain_10000_virtual_calls")->Unit(benchmark::kMicrosecond);

} // namespace
