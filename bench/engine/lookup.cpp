// World::find and World::findWithTag among 100 and 100,000 objects. Each lookup asks for a
// different object, cycling through a shuffled list, so a large world is not measured from a
// warm cache line.
#include "engine/Engine.h"
#include "engine/World.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <climits>
#include <fmt/format.h>
#include <random>

namespace {

constexpr int tagCount = 100;
constexpr std::size_t probes = 1024;

std::vector<std::string> shuffledKeys(int count, const char* pattern) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(fmt::format(fmt::runtime(pattern), i));
    std::mt19937 random(42);
    std::shuffle(keys.begin(), keys.end(), random);
    keys.resize(std::min(keys.size(), probes));
    return keys;
}

// Objects "Object 0" .. "Object N-1", tagged "Tag 0" .. "Tag 99" in turn.
void buildWorld(int count) {
    engine::resetRun();
    auto& w = engine::world();
    engine::World::Construction scope(w);
    for (int i = 0; i < count; ++i)
        w.createObject(fmt::format("Object {}", i)).setTag(fmt::format("Tag {}", i % tagCount));
}

// Looks up, in turn, keys made from `pattern` with 0 .. min(count, distinct) - 1.
template <engine::Object* (engine::World::*lookup)(std::string_view) const>
void lookupAmong(benchmark::State& state, const char* pattern, int distinct) {
    const int count = static_cast<int>(state.range(0));
    buildWorld(count);
    const auto keys = shuffledKeys(std::min(count, distinct), pattern);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((engine::world().*lookup)(keys[i]));
        i = (i + 1) % keys.size();
    }
    engine::resetRun();
}

void findByName(benchmark::State& state) { lookupAmong<&engine::World::find>(state, "Object {}", INT_MAX); }
BENCHMARK(findByName)->Name("lookup/find")->Arg(100)->Arg(100'000);

void findByTag(benchmark::State& state) {
    lookupAmong<&engine::World::findWithTag>(state, "Tag {}", tagCount);
}
BENCHMARK(findByTag)->Name("lookup/findWithTag")->Arg(100)->Arg(100'000);

} // namespace
