// Loading a generated level of 10,000 objects, beside yaml-cpp parsing the same scene file
// alone: how much the checks and the building add to the parse.
#include "engine/Engine.h"
#include "engine/World.h"
#include "engine/level/Level.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <spdlog/spdlog.h>
#include <yaml-cpp/yaml.h>

namespace {

constexpr int roots = 1000;
constexpr int childrenPerRoot = 9; // 10,000 objects in all

// A level folder with one scene: 1000 step-like roots, each with two behaviours and nine
// children, and a timeline that refers to every root.
class GeneratedLevel {
public:
    GeneratedLevel() {
        std::random_device random;
        dir = std::filesystem::temp_directory_path() / fmt::format("level-bench-{:08x}", random());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "level.yaml") << "firstScene: big\nscenes:\n  big: big.yaml\n";
        std::ofstream scene(dir / "big.yaml");
        scene << "objects:\n";
        for (int r = 0; r < roots; ++r) {
            scene << fmt::format("  - name: Step {}\n    active: false\n    position: [{}, 0, {}]\n", r,
                                 r % 37, r % 11)
                  << "    components:\n"
                  << fmt::format("      - hangonForSeconds: {{waitFor: {}}}\n", 0.5 + r % 4)
                  << fmt::format("      - objectVisibility: {{objectName: Step {}, isVisible: {}}}\n",
                                 (r + 1) % roots, r % 2 ? "true" : "false")
                  << "    children:\n";
            for (int c = 0; c < childrenPerRoot; ++c)
                scene << fmt::format(
                    "      - {{name: Part {}, tag: part, position: [{}, 1, 0], rotation: [0, {}, 0]}}\n", c,
                    c, c * 10);
        }
        scene << "  - name: TimeLine\n    components:\n      - timeLineController:\n          timeLine:\n";
        for (int r = 0; r < roots; ++r) scene << fmt::format("            - Step {}\n", r);
    }
    ~GeneratedLevel() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

const GeneratedLevel& level() {
    static const GeneratedLevel generated;
    return generated;
}

// Every benchmark leaves out tearing down what it made (freeing a parsed tree of this size
// costs about a fifth of parsing it), so the figures compare the work of loading alone.
void yamlParseAlone(benchmark::State& state) {
    const auto file = (level().dir / "big.yaml").string();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    for (auto _ : state) {
        YAML::Node node = YAML::LoadFile(file);
        benchmark::DoNotOptimize(node);
        state.PauseTiming();
        node = YAML::Node();
        state.ResumeTiming();
    }
    state.counters["objects"] = roots * (1 + childrenPerRoot);
}
BENCHMARK(yamlParseAlone)->Unit(benchmark::kMillisecond);

// The same parse from text already in memory, as the loader parses after reading the file.
void yamlParseText(benchmark::State& state) {
    std::ifstream in(level().dir / "big.yaml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        YAML::Node node = YAML::Load(text);
        benchmark::DoNotOptimize(node);
        state.PauseTiming();
        node = YAML::Node();
        state.ResumeTiming();
    }
}
BENCHMARK(yamlParseText)->Unit(benchmark::kMillisecond);

void levelLoadAndCheck(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = engine::Level::load(level().dir);
        if (!loaded) state.SkipWithError(loaded.error().front().text().c_str());
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        loaded = tl::unexpected(engine::ContentErrors{});
        state.ResumeTiming();
    }
}
BENCHMARK(levelLoadAndCheck)->Unit(benchmark::kMillisecond);

void sceneBuild(benchmark::State& state) {
    auto loaded = engine::Level::load(level().dir);
    if (!loaded) {
        state.SkipWithError(loaded.error().front().text().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        engine::resetRun();
        loaded->install(engine::world());
        state.ResumeTiming();
        engine::world().loadSceneNow("big");
        benchmark::DoNotOptimize(engine::world().objectCount());
    }
    state.counters["objects"] = static_cast<double>(engine::world().objectCount());
}
BENCHMARK(sceneBuild)->Unit(benchmark::kMillisecond);

void levelLoadCheckAndBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = engine::Level::load(level().dir);
        if (!loaded) {
            state.SkipWithError(loaded.error().front().text().c_str());
            break;
        }
        loaded->install(engine::world());
        engine::world().loadSceneNow("big");
        state.PauseTiming();
        loaded = tl::unexpected(engine::ContentErrors{});
        engine::resetRun();
        state.ResumeTiming();
    }
}
BENCHMARK(levelLoadCheckAndBuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::off);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
