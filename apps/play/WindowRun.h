#pragma once
// The runner's window mode: the front end's window (frontend/Window.h) around the frames,
// with the screenshots of --screenshot, the inspector's pause, single frame and slow motion,
// the recording of --record and the reloads of --watch.
//
// Frames step the real elapsed time (at most 0.1 s each) unless the delta is fixed (--delta
// given, or screenshots asked for), in which case they step it exactly and never wait. Each
// screenshot is the first frame drawn at or after its simulated time; once the last is
// written the run ends, unless --seconds says how long to run.
//
// The inspector's pause holds the world (the window still draws and takes events); "one frame"
// steps one; slow motion steps a fraction of the real time, or, with a fixed delta, keeps the
// delta and waits longer between frames, so a recording stays exact.
//
// --watch: a saved file of the level folder reloads the level. A level that loads ends the run
// (reloaded() tells, with the step that was live), and the runner starts it again there; one
// with errors keeps the running level, shows the errors in the window (and writes them to
// stderr) until a later save loads.
#include "Runner.h"
#include "engine/level/Level.h"
#include "frontend/Window.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace play {

class Recorder;

struct Screenshot {
    double time;
    std::filesystem::path file;
};

class WindowRun : public FrameHooks {
public:
    WindowRun(std::unique_ptr<frontend::Window> window, std::vector<Screenshot> shots, bool endAfterShots);
    ~WindowRun() override;

    void start(engine::World& world) override;
    bool beforeFrame(engine::World& world) override;
    bool holdFrame(engine::World& world) override;
    float delta(float fixed) override;
    void afterFrame(engine::World& world, float delta) override;

    // The screenshot that could not be written, with why (the run stops at it).
    const std::string& error() const { return m_error; }
    frontend::Window& window() { return *m_window; }

    // --record: writes the learner's input to `recorder` until the first reload.
    void record(std::unique_ptr<Recorder> recorder);
    // --watch: reloads `levelFolder` (as given on the command line) when a file is saved;
    // problems are written to `err`.
    void watch(std::string levelFolder, std::ostream& err);
    // The level a save reloaded, and the name of the step that was live then (empty: none).
    std::optional<engine::Level> takeReloaded();
    const std::string& reloadStep() const { return m_reloadStep; }

private:
    void flushRecording(engine::World& world);

    std::unique_ptr<frontend::Window> m_window;
    std::vector<Screenshot> m_shots;
    std::size_t m_next = 0;
    bool m_endAfterShots;
    std::string m_error;
    std::unique_ptr<Recorder> m_recorder;
    bool m_recordingBegun = false;
    std::vector<frontend::Fed> m_fed; // fed since the last frame that stepped
    std::string m_folder;
    std::ostream* m_err = nullptr;
    std::optional<engine::Level> m_reloaded;
    std::string m_reloadStep;
    bool m_stepping = false; // the frame about to run steps the world
};

struct TestLearner;

// Runs `level` with `options` and, while the window's watch reloads the level, runs the new
// one, at the step that was live (or, when the level no longer has it, at `startAt`, else at
// its own start), logged in as `learner` (StartAt.h). An input script plays once, from the
// first start.
void runWithReloads(engine::Level level, RunOptions options, WindowRun* window, const TestLearner& learner,
                    const std::string& startAt, const std::atomic<bool>* stop);

} // namespace play
