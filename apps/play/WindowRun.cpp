/*
 * Puts a window around the frames of a run and starts the run again when a watched level is saved.
 * Input that beforeFrame collects waits in m_fed until a stepping frame, or the closing of the
 * window, passes it to the recorder through flushRecording. A reload goes in two stages:
 * beforeFrame keeps the new level and the live step's name and returns false, then runWithReloads
 * takes the level, looks for a step to start at and runs it. A failed screenshot, kept in m_error,
 * stops both.
 */
#include "WindowRun.h"

#include "Recorder.h"
#include "StartAt.h"
#include "Timelines.h"
#include "engine/Statics.h"
#include "engine/World.h"
#include "frontend/Inspector.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ostream.h>

namespace play {

WindowRun::WindowRun(std::unique_ptr<frontend::Window> window, std::vector<Screenshot> shots,
                     bool endAfterShots)
    : m_window(std::move(window)), m_shots(std::move(shots)), m_endAfterShots(endAfterShots) {
    // afterFrame walks the list with one index, m_next, so the times must ascend; the stable sort
    // keeps shots of equal time in the order given.
    std::stable_sort(m_shots.begin(), m_shots.end(), [](auto& a, auto& b) { return a.time < b.time; });
    m_window->inspector().status = [] {
        const LiveStep live = liveStep();
        return live.index < 0 ? std::string("no timeline is running")
                              : fmt::format("live step {}: {}", live.index, live.name);
    };
}

WindowRun::~WindowRun() = default;

void WindowRun::record(std::unique_ptr<Recorder> recorder) { m_recorder = std::move(recorder); }

void WindowRun::watch(std::string levelFolder, std::ostream& err) {
    m_folder = std::move(levelFolder);
    m_err = &err;
    m_window->watchFolder(m_folder);
}

std::optional<engine::Level> WindowRun::takeReloaded() {
    auto level = std::move(m_reloaded);
    // A moved-from optional still holds a value, so without the reset a second call would return
    // an emptied level instead of none.
    m_reloaded.reset();
    return level;
}

void WindowRun::start(engine::World& world) {
    m_window->attach(world);
    m_window->inspector().select({});
    if (m_recorder && !m_recordingBegun) {
        m_recorder->begin(world);
        m_recordingBegun = true;
    }
}

bool WindowRun::beforeFrame(engine::World& world) {
    if (!m_error.empty()) return false;
    // Without the test for an empty list, 0 >= 0 would end the run before its first frame.
    if (m_endAfterShots && !m_shots.empty() && m_next >= m_shots.size()) return false;
    const bool open = m_window->pumpEvents(world);
    const auto& fed = m_window->fed();
    // Appended, not assigned: input that arrives during a pause waits here for the next frame that
    // steps.
    m_fed.insert(m_fed.end(), fed.begin(), fed.end());
    if (!open) {
        flushRecording(world);
        return false;
    }
    if (!m_folder.empty() && m_window->takeFilesChanged()) {
        auto loaded = engine::Level::load(m_folder);
        if (!loaded) {
            std::vector<std::string> lines;
            for (const auto& e : loaded.error()) {
                lines.push_back(e.text());
                fmt::print(*m_err, "play: {}\n", e.text());
            }
            fmt::print(*m_err, "play: the level was not reloaded: {} error{}; the running level is kept\n",
                       lines.size(), lines.size() == 1 ? "" : "s");
            m_window->inspector().setProblems(std::move(lines));
        } else {
            m_window->inspector().setProblems({});
            // Taken while the old timeline can still be asked; runWithReloads looks this name up
            // in the new level.
            m_reloadStep = liveStep().name;
            m_reloaded = std::move(*loaded);
            world.log().info("the level was saved: reloading it at " +
                             (m_reloadStep.empty() ? std::string("its start") : "step " + m_reloadStep));
            if (m_recorder) {
                m_recorder->note("the level was reloaded here; the recording ends");
                m_recorder.reset();
            }
            return false;
        }
    }
    m_window->aim(world);
    return true;
}

bool WindowRun::holdFrame(engine::World& world) {
    frontend::Inspector& inspector = m_window->inspector();
    m_stepping = !inspector.paused() || inspector.takeStep();
    if (!m_stepping) {
        m_window->realDelta(); // the pause is not time the game lived through
        m_window->pace(1.0 / 60);
        return true;
    }
    flushRecording(world);
    return false;
}

void WindowRun::flushRecording(engine::World& world) {
    if (m_recorder) m_recorder->frame(m_fed, world);
    m_fed.clear();
}

float WindowRun::delta(float fixed) {
    const float slow = m_window->inspector().slowMotion();
    if (m_window->options().fixedDelta) {
        // With fixed 0.02 and slow 0.5, the frame is paced to 0.04 s but still steps 0.02.
        if (slow < 1) m_window->pace(fixed / slow);
        return fixed;
    }
    float real = m_window->realDelta();
    return (real > 0 ? real : fixed) * slow;
}

void WindowRun::afterFrame(engine::World& world, float delta) {
    m_window->present(world, delta);
    // Times are compared with a little slack: a time the fixed delta reaches exactly may sum
    // to a hair below it.
    const double now = world.clock().unscaledTimeExact() + 1e-6;
    // One frame can serve several shots: with times 1.00 and 1.01, a frame that reaches 1.02
    // writes both.
    while (m_next < m_shots.size() && m_shots[m_next].time <= now) {
        if (auto written = m_window->screenshot(m_shots[m_next].file); !written) {
            m_error = m_shots[m_next].file.string() + ": cannot write the screenshot: " + written.error();
            return;
        }
        ++m_next;
    }
}

void runWithReloads(engine::Level level, RunOptions options, WindowRun* window, const TestLearner& learner,
                    const std::string& startAt, const std::atomic<bool>* stop) {
    run(level, options);
    std::optional<StartAtRun> restart;
    while (window && window->error().empty() && !(stop && stop->load())) {
        auto reloaded = window->takeReloaded();
        if (!reloaded) break;
        level = std::move(*reloaded);
        restart.reset();
        // The step that was live is tried before startAt, and the first one found wins; with
        // neither, startAt stays null below.
        for (const std::string& asked : {window->reloadStep(), startAt}) {
            if (asked.empty()) continue;
            // readTimelines fills the global world with inactive objects, so the run is reset
            // before it, to read into an empty world, and after it, to leave none of them to the
            // real run.
            engine::resetRun();
            auto found = findStart(readTimelines(level, engine::world()), asked);
            engine::resetRun();
            if (found) {
                restart.emplace(*found, learner);
                break;
            }
        }
        options.startAt = restart ? &*restart : nullptr;
        options.script = nullptr;
        run(level, options);
    }
}

} // namespace play
