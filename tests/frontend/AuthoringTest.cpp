// The authors' tools in the window, through the window's own event path under Xvfb: a play
// recorded with --record replays headless to the same transcript; --watch reloads a saved level
// at the step that was live, and keeps the running level and shows the errors of a broken save;
// the inspector (F1) pauses the world, steps one frame and selects what is clicked in the world.
#include "CommandLine.h"
#include "Events.h"
#include "Images.h"
#include "Recorder.h"
#include "Runner.h"
#include "StartAt.h"
#include "WindowRun.h"
#include "common/ScratchFolder.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "engine/level/Level.h"
#include "engine/ui/Ui.h"
#include "frontend/Inspector.h"
#include "frontend/Window.h"

#include <SDL2/SDL.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using testing_support::ScratchFolder;

namespace {

const std::string source = TRAINER_SOURCE_DIR;
const std::string sample = source + "/levels/sample";
const std::string offline = source + "/tests/play/offline.toml";

std::unique_ptr<frontend::Window> openWindow(const std::filesystem::path& folder) {
    return frontend_test::openWindow(1280, 720, folder);
}

using frontend_test::pushKey;
using frontend_test::pushMouse;

glm::ivec2 overObject(engine::Object& o, const frontend::Window& w) {
    return frontend_test::windowPointOverObject(o, w);
}
glm::ivec2 overElement(engine::Object& e, const frontend::Window& w) {
    return frontend_test::windowPointOver(e, w);
}

// The window's run with something to do before each frame's events are read.
class ActingRun : public play::WindowRun {
public:
    // The run owns the window from here on, so the tests reach it through window() on the runner
    // they are handed.
    ActingRun(std::unique_ptr<frontend::Window> w, std::function<bool(engine::World&, ActingRun&)> act)
        : WindowRun(std::move(w), {}, false), m_act(std::move(act)) {}
    // `act` goes first, so the SDL events it pushes are already queued when WindowRun takes its
    // turn in the same frame. When `act` returns false, WindowRun::beforeFrame is not called at
    // all.
    bool beforeFrame(engine::World& world) override {
        return m_act(world, *this) && WindowRun::beforeFrame(world);
    }

private:
    std::function<bool(engine::World&, ActingRun&)> m_act;
};

// Keeps the lines that start with '[', which are the timed transcript lines, so that whatever else
// the command line prints does not count in the comparison.
std::vector<std::string> texts(const std::string& transcript) {
    std::vector<std::string> out;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '[') out.push_back(line);
    return out;
}

// Has to give the same text as the headless command prints, since the two are compared as strings.
// A time of 1.5 becomes "[   1.500]", padded to eight characters inside the brackets.
std::string format(const engine::TranscriptLine& l) {
    char time[32];
    std::snprintf(time, sizeof time, "[%8.3f]", l.time);
    return std::string(time) + " " + l.channel + ": " + l.text;
}

// A mouse click on the guest button, on "Skip" of the tutorial prompt and on Roy, a key and
// some typing, then the window is closed; the recording played headless gives the same lines.
TEST(Authoring, ARecordedWindowPlayReplaysHeadlessToTheSameTranscript) {
    ScratchFolder dir;
    const std::string recording = dir.file("recorded.input");
    auto window = openWindow(sample);
    ASSERT_TRUE(window);
    // The play is a small state machine called once a frame: a stage waits for its transcript
    // line, pushes its events once and moves on. `at` holds the clock time of the latest press
    // that a later stage has to wait after.
    int stage = 0;
    double at = 0;
    ActingRun runner(std::move(window), [&](engine::World& world, ActingRun& r) {
        const double now = world.clock().timeExact();
        auto& w = r.window();
        auto named = [&](const char* name) { return world.find(name); };
        switch (stage) {
        case 0: // the guest button, once the main panel shows
            if (engine::Object* b = named("Guest button");
                b && world.transcript().contains("menu", "main panel")) {
                // Motion, press and release all go into one frame here. The later clicks release a
                // frame after the press, so the recording has to carry both kinds.
                pushMouse(SDL_MOUSEMOTION, overElement(*b, w));
                pushMouse(SDL_MOUSEBUTTONDOWN, overElement(*b, w));
                pushMouse(SDL_MOUSEBUTTONUP, overElement(*b, w));
                ++stage;
            }
            break;
        case 1: // "Skip" on the tutorial prompt
            if (engine::Object* no = named("No");
                no && world.transcript().contains("hud", "Do you want to watch")) {
                pushMouse(SDL_MOUSEMOTION, overElement(*no, w));
                pushMouse(SDL_MOUSEBUTTONDOWN, overElement(*no, w));
                at = now;
                ++stage;
            }
            break;
        case 2:
            // The release comes in the frame after the press, and the key press shares that frame
            // with it.
            pushMouse(SDL_MOUSEBUTTONUP, overElement(*named("No"), w));
            pushKey(SDLK_a);
            ++stage;
            break;
        case 3: // Roy, a while into "Greet Roy"
            // The step's line alone is not enough: more than 3 simulated seconds must also have
            // passed since the press on "Skip".
            if (world.transcript().contains("step", "Greet Roy") && now > at + 3) {
                const glm::ivec2 roy = overObject(*named("Roy"), w);
                // The pointer first lands 40 pixels to the left and then moves onto Roy, so the
                // press follows a real movement to him.
                pushMouse(SDL_MOUSEMOTION, roy - glm::ivec2(40, 0));
                pushMouse(SDL_MOUSEMOTION, roy);
                pushMouse(SDL_MOUSEBUTTONDOWN, roy);
                at = now;
                ++stage;
            }
            break;
        case 4:
            pushMouse(SDL_MOUSEBUTTONUP, overObject(*named("Roy"), w));
            ++stage;
            break;
        case 5: // close the window once Roy has been greeted
            // The quit waits for the line that proves the click on Roy worked, and for 2 seconds
            // after the press, so the recording has some play after its last click.
            if (world.transcript().contains("step", "Roy explains") && now > at + 2) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                frontend_test::pushEvent(quit);
                ++stage;
            }
            break;
        default:
            break;
        }
        // A stage whose line never comes would wait for ever, so the run ends at 60 simulated
        // seconds and the check of `stage` below fails with the transcript.
        return now < 60;
    });
    auto recorder = std::make_unique<play::Recorder>(recording);
    // Checked before the move, because the pointer is empty once the runner owns the recorder.
    ASSERT_TRUE(recorder->ok());
    runner.record(std::move(recorder));

    std::string recorded;
    {
        // The block ends the recorded play's level before the replay loads its own copy from the
        // same folder.
        engine::Level level = *engine::Level::load(sample);
        play::RunOptions options;
        // A loopback address, so the recorded play asks no outside host whether it is online.
        options.reachabilityUrl = "http://127.0.0.1:9/health";
        options.saveFolder = dir.file("saves");
        options.pendingFolder = dir.file("pending");
        options.hooks = &runner;
        options.onTranscript = [&](const engine::TranscriptLine& l) { recorded += format(l) + "\n"; };
        play::run(level, options);
        engine::resetRun();
    }
    // Stage 6 means that the quit was pushed. Anything less stops the test here, since replaying
    // half a recording would only hide the cause.
    ASSERT_EQ(stage, 6) << recorded;
    ASSERT_NE(recorded.find("step: Roy explains"), std::string::npos);

    std::ifstream in(recording);
    std::ostringstream script;
    script << in.rdbuf();
    // Looks at the script itself, because equal transcripts would not show that an event without a
    // transcript line, such as the typed key, was recorded.
    for (const char* line : {"screen 1280 720\n", " press  # on Roy\n", " key a\n", " quit\n"})
        EXPECT_NE(script.str().find(line), std::string::npos) << line << "\n" << script.str();

    ScratchFolder headless;
    const char* argv[] = {"play",     sample.c_str(), "--headless", "--input", recording.c_str(),
                          "--config", offline.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(play::commandLine(static_cast<int>(std::size(argv)), argv, out, err), 0) << err.str();
    engine::resetRun();
    // The times are part of the lines, so the replay must reach each one at the same millisecond
    // and in the same order.
    EXPECT_EQ(texts(out.str()), texts(recorded)) << err.str();
}

// A level of two steps in a scratch folder, saved three times while it runs in the window.
const char* twoSteps = R"(objects:
  - name: One
    active: false
    components: [{hangonForSeconds: {waitFor: 0.2}}]
  - name: Two
    active: false
  - name: TimeLine
    components:
      - timeLineController: {timeLine: [One, Two]}
)";
// "Two" gets a wait of 0.2 seconds here, so a run that starts at it moves on to "Three". In
// twoSteps it has no wait and nothing after it, which leaves it live for the first save.
const char* threeSteps = R"(objects:
  - name: One
    active: false
    components: [{hangonForSeconds: {waitFor: 0.2}}]
  - name: Two
    active: false
    components: [{hangonForSeconds: {waitFor: 0.2}}]
  - name: Three
    active: false
  - name: TimeLine
    components:
      - timeLineController: {timeLine: [One, Two, Three]}
)";

TEST(Authoring, WatchReloadsAGoodSaveAtTheLiveStepAndKeepsTheLevelOnABrokenOne) {
    ScratchFolder dir;
    dir.write("level.yaml", "firstScene: office\nscenes:\n  office: office.yaml\n");
    dir.write("office.yaml", twoSteps);
    auto window = openWindow(dir.path());
    ASSERT_TRUE(window);
    std::vector<std::string> lines;
    // `lines` keeps growing across reloads, so a count tells the runs apart: the first "step:
    // Three" comes from the first reload, the second from the last one.
    auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    int stage = 0;
    double at = 0;
    std::vector<std::string> problems;
    ActingRun runner(std::move(window), [&](engine::World& world, ActingRun& r) {
        const double now = world.clock().timeExact();
        switch (stage) {
        case 0: // a good save while "Two" is live: three steps now
            if (count("step: Two") == 1) {
                dir.write("office.yaml", threeSteps);
                ++stage;
            }
            break;
        case 1: // the reload started at "Two", which now moves on to "Three": a broken save
            if (count("step: Three") == 1) {
                // Taken before the broken save, as the picture without errors that after.png is
                // compared with.
                EXPECT_TRUE(r.window().screenshot(dir.file("before.png")));
                // The added object fits the list's indentation, so the file is still well-formed
                // YAML and fails only on the component's name.
                dir.write("office.yaml",
                          std::string(threeSteps) + "  - name: Four\n    components: [hangOn]\n");
                at = now;
                ++stage;
            }
            break;
        case 2: // the errors show; the level runs on
            // Waits for the errors and also for half a second on the world's clock, which can pass
            // only if the old level is still stepping. No reload lies between setting `at` and
            // reading it.
            if (!r.window().inspector().problems().empty() && now > at + 0.5) {
                // Copied now, because the next save is a good one and the checks come after the
                // run.
                problems = r.window().inspector().problems();
                EXPECT_TRUE(r.window().screenshot(dir.file("after.png")));
                dir.write("office.yaml", threeSteps);
                ++stage;
            }
            break;
        case 3: // the fixed save reloads at "Three"
            if (count("step: Three") == 2) {
                at = now;
                ++stage;
            }
            break;
        default:
            break;
        }
        // Goes on for 0.2 seconds after the last reload, so that a surplus reload or step would
        // still show up in `lines`.
        return stage < 4 || now < at + 0.2;
    });
    std::ostringstream err;
    runner.watch(dir.path().string(), err);
    engine::Level level = *engine::Level::load(dir.path());
    play::RunOptions options;
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    options.saveFolder = dir.file("saves");
    options.pendingFolder = dir.file("pending");
    // Limits the run if a stage never gets its line; `stage` then stays below 4 and the first
    // check reports it.
    options.seconds = 30;
    options.hooks = &runner;
    options.onTranscript = [&](const engine::TranscriptLine& l) {
        lines.push_back(l.channel + ": " + l.text);
    };
    play::runWithReloads(level, options, &runner, {}, "", nullptr);
    engine::resetRun();

    ASSERT_EQ(stage, 4) << ::testing::PrintToString(lines) << err.str();
    // Keeps only scene and step lines, so the exact order can be compared without the other
    // channels.
    const std::vector<std::string> steps = [&] {
        std::vector<std::string> s;
        for (auto& l : lines)
            if (l.rfind("step: ", 0) == 0 || l.rfind("scene: ", 0) == 0) s.push_back(l);
        return s;
    }();
    // Each "scene: office" marks a load. The first reload skips "One", the last skips "One" and
    // "Two", and three loads for three saves and a start leave none for the broken save.
    EXPECT_EQ(steps, (std::vector<std::string>{"scene: office", "step: One", "step: Two", "scene: office",
                                               "step: Two", "step: Three", "scene: office", "step: Three"}))
        << "each reload starts again at the live step; the broken save loads nothing";
    ASSERT_EQ(problems.size(), 1u);
    const std::string file = (dir.path() / "office.yaml").string();
    EXPECT_EQ(problems[0].rfind(file + ":14:18: Four: components: unknown component", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("hangOn"), std::string::npos) << problems[0];
    EXPECT_NE(err.str().find("play: " + problems[0] + "\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("the running level is kept"), std::string::npos);
    // compareWithStored returns an empty string for a match, so here a difference is what passes.
    EXPECT_NE(frontend_test::compareWithStored(dir.file("after.png"), dir.file("before.png")), "")
        << "the errors are drawn over the level";
}

TEST(Authoring, TheInspectorPausesStepsAFrameAndSelectsWhatIsClicked) {
    auto window = openWindow(sample);
    ASSERT_TRUE(window);
    int stage = 0;
    double pausedAt = 0;
    bool keyReachedTheGame = false;
    // An id rather than a pointer, because it is compared after the run has ended and resetRun has
    // been called.
    engine::ObjectId roy;
    const std::string closed = std::string(TRAINER_BINARY_DIR) + "/inspector-closed.png",
                      shown = std::string(TRAINER_BINARY_DIR) + "/inspector-shown.png";
    ActingRun runner(std::move(window), [&](engine::World& world, ActingRun& r) {
        frontend::Inspector& inspector = r.window().inspector();
        // Looked at in every frame and stage, so that the key is noticed whenever it might get
        // through to the game.
        if (world.input().keyDown("f1")) keyReachedTheGame = true;
        switch (stage) {
        case 0:
            if (world.transcript().contains("step", "Welcome") && world.find("Roy")) {
                EXPECT_TRUE(r.window().screenshot(closed));
                pushKey(SDLK_F1);
                ++stage;
            }
            break;
        case 1:
            // The key pushed in stage 0 is read only after `act` returns, so the inspector can be
            // open in a later call at the earliest.
            if (inspector.shown()) {
                const glm::ivec2 at = overObject(*world.find("Roy"), r.window());
                roy = world.find("Roy")->id();
                pushMouse(SDL_MOUSEMOTION, at);
                pushMouse(SDL_MOUSEBUTTONDOWN, at);
                pushMouse(SDL_MOUSEBUTTONUP, at);
                // The click is still in the queue at this point, so it is handled with the world
                // already paused: picking must not depend on a step.
                inspector.pause(true);
                pausedAt = world.clock().timeExact();
                ++stage;
            }
            break;
        default:
            // From here `stage` counts frames. It leaves the click at 2, so 30 is reached 28
            // frames later, time enough for a clock that still ran to show it. The world then
            // resumes for ten more frames.
            if (++stage == 30) {
                EXPECT_TRUE(r.window().screenshot(shown));
                EXPECT_EQ(world.clock().timeExact(), pausedAt) << "paused: the world does not step";
                EXPECT_FALSE(world.input().primaryHeld()) << "the press picked and never reached the game";
                r.window().inspector().pause(false);
            }
            break;
        }
        return stage < 40;
    });
    engine::Level level = *engine::Level::load(sample);
    play::RunOptions options;
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    options.hooks = &runner;
    ScratchFolder dir;
    options.saveFolder = dir.file("saves");
    options.pendingFolder = dir.file("pending");
    options.seconds = 20;
    // Starts at the "Welcome" step, so the test need not click through the menu. The options hold
    // only a pointer, so `start` has to outlive the run.
    play::StartAtRun start({"Area1", 0, "Welcome"}, {});
    options.startAt = &start;
    play::run(level, options);
    engine::resetRun();
    EXPECT_EQ(stage, 40);
    EXPECT_FALSE(keyReachedTheGame) << "F1 belongs to the inspector";
    EXPECT_TRUE(runner.window().inspector().shown());
    EXPECT_EQ(runner.window().inspector().selected(), roy) << "the click in the world selected Roy";
    EXPECT_NE(frontend_test::compareWithStored(shown, closed), "") << "the inspector's panels are drawn";
}

} // namespace
