// play: the game runner.
#include "Runner.h"
#include "Settings.h"

#include "engine/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>

namespace {
// Exit codes of a Linux program.
constexpr int exitUsage = 64;
constexpr int exitConfig = 78;
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"play: runs the training game's sample level"};
    app.set_version_flag("--version", "play 0.1.0");
    bool headless = false;
    float seconds = 30;
    float delta = 1.0f / 60.0f;
    std::string config;
    bool quiet = false;
    app.add_flag("--headless", headless, "Run without a window, stepping a fixed delta as fast as possible");
    app.add_option("--seconds", seconds, "Simulated seconds to run; 0 runs until the program quits")
        ->capture_default_str();
    app.add_option("--delta", delta, "Seconds per frame")->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--config", config, "Settings file (TOML) over the embedded defaults")->check(CLI::ExistingFile);
    app.add_flag("--quiet", quiet, "Do not print the engine log");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : exitUsage;
    }

    auto settings = play::loadSettings(config.empty() ? play::userSettingsFile() : std::optional(config));
    if (!settings) {
        std::fprintf(stderr, "play: %s\n", settings.error().c_str());
        return exitConfig;
    }
    if (!headless) std::fprintf(stderr, "play: no window front end yet; running headless\n");

    play::RunOptions options;
    options.seconds = seconds;
    options.delta = delta;
    options.reachabilityUrl = settings->reachabilityUrl;
    if (!quiet)
        options.onLog = [delta](const engine::LogLine& line) {
            std::printf("[%8.3f] %s\n", static_cast<double>(line.frame) * delta, line.text.c_str());
        };
    play::run(options);
    return 0;
}
