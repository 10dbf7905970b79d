#pragma once
// The headless runner: plays a level from its first scene, stepping a fixed delta as fast as
// it can, until the time is up or the program quits.
#include <functional>
#include <optional>
#include <string>

namespace engine {
struct LogLine;
}

namespace play {

struct RunOptions {
    float seconds = 30;          // simulated seconds; <= 0 runs until the program quits
    float delta = 1.0f / 60.0f;  // seconds per frame
    std::string reachabilityUrl;
    std::function<void(const engine::LogLine&)> onLog; // every engine log line, as written
};

// Returns the number of frames run.
long run(const RunOptions& options);

} // namespace play
