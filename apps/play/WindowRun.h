#pragma once
// The runner's window mode: the front end's window (frontend/Window.h) around the frames,
// with the screenshots of --screenshot.
//
// Frames step the real elapsed time (at most 0.1 s each) unless the delta is fixed (--delta
// given, or screenshots asked for), in which case they step it exactly and never wait. Each
// screenshot is the first frame drawn at or after its simulated time; once the last is
// written the run ends, unless --seconds says how long to run.
#include "Runner.h"
#include "frontend/Window.h"

#include <filesystem>
#include <string>
#include <vector>

namespace play {

struct Screenshot {
    double time;
    std::filesystem::path file;
};

class WindowRun : public FrameHooks {
public:
    WindowRun(std::unique_ptr<frontend::Window> window, std::vector<Screenshot> shots, bool endAfterShots);

    void start(engine::World& world) override;
    bool beforeFrame(engine::World& world) override;
    float delta(float fixed) override;
    void afterFrame(engine::World& world, float delta) override;

    // The screenshot that could not be written, with why (the run stops at it).
    const std::string& error() const { return m_error; }
    frontend::Window& window() { return *m_window; }

private:
    std::unique_ptr<frontend::Window> m_window;
    std::vector<Screenshot> m_shots;
    std::size_t m_next = 0;
    bool m_endAfterShots;
    std::string m_error;
};

} // namespace play
