#pragma once
// The runner: plays an installed level from its first scene until the time is up, the program
// quits or the caller stops it. Headless it steps a fixed delta as fast as it can; with a
// front end (FrameHooks) the front end feeds input before each frame, may choose each frame's
// delta and draws after it. An input script, when given, acts before each frame (after the
// front end's input).
#include "engine/Cloud.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {
class Level;
class World;
struct LogLine;
struct TranscriptLine;
} // namespace engine

namespace play {

class InputScript;
class StartAtRun;

// What a front end does around the frames.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    // The fresh world, before the level is installed.
    virtual void start(engine::World& world) = 0;
    // Before each frame; false ends the run (the window was closed, the work is done).
    virtual bool beforeFrame(engine::World& world) = 0;
    // After beforeFrame: true to hold the world this time round (paused): nothing is stepped,
    // no script runs, and afterFrame is called with a delta of 0.
    virtual bool holdFrame(engine::World&) { return false; }
    // The delta of the coming frame; `fixed` is the runner's.
    virtual float delta(float fixed) = 0;
    // After each frame.
    virtual void afterFrame(engine::World& world, float delta) = 0;
};

struct RunOptions {
    double seconds = 0;         // simulated seconds; <= 0 runs until the program quits
    float delta = 1.0f / 60.0f; // seconds per frame
    std::string reachabilityUrl;
    engine::CloudSettings results;                   // the results server, its access key and time-outs
    std::filesystem::path saveFolder, pendingFolder; // empty: the user's XDG folders
    InputScript* script = nullptr;
    StartAtRun* startAt = nullptr; // --start-at: the step the timeline starts at, and the login
    // Called once the level is installed, before its first scene loads (tests add scenes and
    // services here).
    std::function<void(engine::World&)> prepare;
    std::function<void(const engine::LogLine&)> onLog;               // every engine log line
    std::function<void(const engine::TranscriptLine&)> onTranscript; // what the learner sees and hears
    const std::atomic<bool>* stop = nullptr;                         // set from a signal handler
    FrameHooks* hooks = nullptr;                                     // none: headless
};

struct RunResult {
    long frames = 0;
    bool quit = false; // the program asked to quit
};

RunResult run(const engine::Level& level, const RunOptions& options);

} // namespace play
