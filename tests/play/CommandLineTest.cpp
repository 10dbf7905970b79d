// The play program's command line: options, messages on stdout and stderr, and exit codes.
#include "CommandLine.h"

#include "common/Fixture.h"
#include "common/ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

using testing_support::ScratchFolder;

namespace {

const std::string source = TRAINER_SOURCE_DIR;
const std::string sample = source + "/levels/sample";
const std::string offline = source + "/tests/play/offline.toml";

// What one call leaves behind. The two streams are kept apart so that a test can require either of
// them to be empty.
struct Outcome {
    int code;
    std::string out, err;
};

// Runs the program in this process: puts the program name in front, as argv[0], and collects both
// streams.
Outcome play(std::vector<std::string> args) {
    args.insert(args.begin(), "play");
    // The pointers refer to the strings in args, so args must not change from here until
    // commandLine returns.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    int code = play::commandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    // The engine's run is global state; without this reset the next call would start among the
    // objects of this one.
    engine::resetRun();
    return {code, out.str(), err.str()};
}

// A file that cannot be opened gives an empty text, on which a search for an expected line then
// fails.
std::string readFile(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searches for the bare option names, so the layout of the help may change freely while a dropped
// option still fails the test.
TEST(CommandLine, HelpListsEveryOptionAndExitsZero) {
    auto r = play({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option :
         {"LEVELDIR", "--headless", "--seconds", "--delta", "--check", "--input", "--log", "--config",
          "--screenshot", "--fullscreen", "--size", "--version", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(play({"--version"}).code, 0);
}

// The first cases are a missing level folder, an unknown option, a frame step of 0, with which
// time would never move on, and a negative duration.
TEST(CommandLine, UsageErrorsExit64) {
    EXPECT_EQ(play({}).code, play::exitUsage);
    EXPECT_EQ(play({sample, "--fast"}).code, play::exitUsage);
    EXPECT_EQ(play({sample, "--delta", "0"}).code, play::exitUsage);
    EXPECT_EQ(play({sample, "--seconds", "-1"}).code, play::exitUsage);
    // A size needs two positive numbers, a screenshot needs a time and a file name, and a headless
    // run has no window to capture or enlarge. These cases must also say something on stderr.
    for (auto args :
         std::vector<std::vector<std::string>>{{sample, "--size", "wide"},
                                               {sample, "--size", "1280x0"},
                                               {sample, "--screenshot", "soon", "a.png"},
                                               {sample, "--screenshot", "1"},
                                               {sample, "--headless", "--screenshot", "1", "a.png"},
                                               {sample, "--headless", "--fullscreen"}}) {
        auto r = play(args);
        EXPECT_EQ(r.code, play::exitUsage) << r.err;
        EXPECT_NE(r.err, "");
    }
}

// Without a display the window cannot open: the program says so, names --headless, and exits
// 69 (the service is unavailable) before it plays anything.
TEST(CommandLine, NoDisplayExits69NamingHeadless) {
    // Keeps "not set" apart from "set to an empty text", so that the environment can be put back
    // exactly.
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    // X11 and Wayland displays are found through the first two variables. The third could name a
    // video driver that works without a display, so it has to go as well.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        // The value is copied before unsetenv, since the pointer from getenv may not stay valid
        // after it.
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        unsetenv(name);
    }
    auto r = play({sample, "--config", offline});
    // Put back before the checks, so that later tests in this process find the environment as it
    // was.
    for (auto& s : saved)
        if (s.value)
            setenv(s.name.c_str(), s.value->c_str(), 1);
        else
            unsetenv(s.name.c_str());
    EXPECT_EQ(r.code, play::exitUnavailable);
    EXPECT_EQ(r.out, "") << "nothing was played";
    EXPECT_NE(r.err.find("use --headless to play without a window"), std::string::npos) << r.err;
}

// A folder that does not exist and a folder without level.yaml share an exit code but differ in
// their message. The scratch folder is left empty to serve as the second case.
TEST(CommandLine, MissingLevelExits66) {
    ScratchFolder dir;
    auto missing = play({"--check", dir.file("nowhere")});
    EXPECT_EQ(missing.code, play::exitNoInput);
    EXPECT_EQ(missing.err, "play: " + dir.file("nowhere") + ": no such level folder\n");
    auto empty = play({"--check", dir.path().string()});
    EXPECT_EQ(empty.code, play::exitNoInput);
    EXPECT_EQ(empty.err, "play: " + dir.path().string() + ": not a level folder (it has no level.yaml)\n");
}

// The counts are those of the shipped sample level, so adding a scene or an asset there means
// changing this text too.
TEST(CommandLine, CheckPassesTheSampleLevel) {
    auto r = play({"--check", sample});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, sample + ": no errors (5 scenes, 48 assets, 0 content templates)\n");
    EXPECT_EQ(r.err, "");
}

// The two files hold five errors of four kinds: a scene without its file, an unknown component,
// two references to an object that does not exist, and a word where a number belongs. The check
// has to go on after each of them and finish with the total.
TEST(CommandLine, CheckListsEveryErrorAndExits65) {
    ScratchFolder dir;
    dir.write("level.yaml", "firstScene: boot\nscenes:\n  boot: boot.yaml\n  menu: menu.yaml\n");
    dir.write("boot.yaml", "objects:\n"
                           "  - name: Door\n"
                           "    components: [doorOpener]\n"
                           "  - name: T\n"
                           "    components:\n"
                           "      - timeLineController: {timeLine: [Welcome, Welcome], startAt: first}\n");
    auto r = play({"--check", dir.path().string()});
    EXPECT_EQ(r.code, play::exitBadContent);
    const std::string boot = dir.file("boot.yaml");
    EXPECT_EQ(r.err, "play: " + dir.file("level.yaml") +
                         ":4:9: scenes.menu: missing scene \"menu\": there is no file " +
                         dir.file("menu.yaml") +
                         "\n"
                         "play: " +
                         boot +
                         ":3:18: Door: components: unknown component \"doorOpener\"\n"
                         "play: " +
                         boot +
                         ":6:41: T: timeLineController.timeLine[0]: dangling reference: no object "
                         "\"Welcome\" in this scene\n"
                         "play: " +
                         boot +
                         ":6:50: T: timeLineController.timeLine[1]: dangling reference: no object "
                         "\"Welcome\" in this scene\n"
                         "play: " +
                         boot +
                         ":6:69: T: timeLineController.startAt: expected a whole number, got "
                         "\"first\"\n"
                         "play: 5 errors in " +
                         dir.path().string() + "\n");
    EXPECT_EQ(r.out, "");
    // Running a broken level fails the same way, before anything runs.
    auto run = play({dir.path().string(), "--headless"});
    EXPECT_EQ(run.code, play::exitBadContent);
    EXPECT_EQ(run.out, "");
}

// A misspelt jump target and a step named like a HUD panel: errors for --check, warnings for a
// run, which goes on as the timeline's rules say.
TEST(CommandLine, CheckReportsUnknownJumpTargetsAndAmbiguousStepNames) {
    ScratchFolder dir;
    dir.write("level.yaml", "firstScene: Area1\nscenes:\n  Area1: Area1.yaml\n");
    // The name Task is used twice: by the child of HUD and by the inactive step beside it. The
    // step's jump target lacks a letter of "Finish".
    dir.write("Area1.yaml", "objects:\n"
                            "  - name: HUD\n"
                            "    children:\n"
                            "      - name: Task\n"
                            "  - name: Task\n"
                            "    active: false\n"
                            "    components:\n"
                            "      - {changeScene: {delayTime: 1, sceneNameToJumpTo: Fnish}}\n"
                            "  - name: Finish\n"
                            "    active: false\n"
                            "  - name: TimeLine\n"
                            "    components:\n"
                            "      - timeLineController: {timeLine: [Task, Finish]}\n");
    const std::string area = dir.file("Area1.yaml");
    // One problem with two positions: the step's name at 5:11 and the name of the HUD's child at
    // 4:15. The text is kept without a prefix because the check puts "play: " before it and the
    // run "play: warning: ".
    const std::string problems = area +
                                 ":5:11: Task: name: step-template \"Task\" has the name of another object "
                                 "of this scene, \"HUD/Task\" "
                                 "at " +
                                 area +
                                 ":4:15: copies of a step-template are found by name among the active "
                                 "objects, so the other object may "
                                 "be taken for the copy\n";
    const std::string jump = area +
                             ":8:57: Task: changeScene.sceneNameToJumpTo: no step-template of this scene "
                             "is named \"Fnish\" (the nearest is \"Finish\")\n";
    auto check = play({"--check", dir.path().string()});
    EXPECT_EQ(check.code, play::exitBadContent);
    EXPECT_EQ(check.err,
              "play: " + problems + "play: " + jump + "play: 2 errors in " + dir.path().string() + "\n");
    EXPECT_EQ(check.out, "");

    // The step's delayTime is 1, so a run of 1.5 seconds is long enough for the jump to be tried.
    auto run = play({dir.path().string(), "--headless", "--seconds", "1.5", "--config", offline});
    EXPECT_EQ(run.code, 0) << run.err;
    // Finding the text at offset 0 means that the two warnings come first on stderr, in this
    // order; what follows them is left open.
    EXPECT_EQ(run.err.find("play: warning: " + problems + "play: warning: " + jump), 0u) << run.err;
    EXPECT_NE(run.err.find("getSceneId: no step of the timeline is named \"Fnish\""), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("step: Task\n"), std::string::npos) << "the jump restarts the timeline";
}

// The script plays the learner: it presses the guest button, puts the pointer on Roy, clicks half
// a second later and quits when the third step is logged. The limit of 60 seconds is only a
// backstop, as the last event comes at 6.167.
TEST(CommandLine, RunPrintsTheTranscriptAndWritesTheLog) {
    ScratchFolder dir;
    dir.write("walk.input", "when object \"Guest button\" button \"Guest button\"\n"
                            "when log \"Scene: *Greet Roy*\" pointer \"Roy\"\nafter 0.5 click\n"
                            "when log \"Scene: *Say hello*\" quit\n");
    auto r = play({sample, "--headless", "--seconds", "60", "--config", offline, "--input",
                   dir.file("walk.input"), "--log", dir.file("play.log")});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole transcript is compared, times included, so an event that moves by a single frame
    // fails the test. The times follow frames of 1/60 second: 0.017 is the first frame after the
    // start. Roy's step begins at 5.350 and he nods at 5.867, once the script's half second before
    // the click has passed.
    EXPECT_EQ(r.out, "[   0.000] scene: boot\n"
                     "[   0.017] scene: startup\n"
                     "[   1.033] scene: menu\n"
                     "[   1.033] view: camera: Menu camera (perspective)\n"
                     "[   2.050] menu: main panel\n"
                     "[   2.067] menu: loading\n"
                     "[   2.083] scene: Area1\n"
                     "[   2.083] view: camera: Main Camera (perspective)\n"
                     "[   2.100] step: Welcome\n"
                     "[   2.100] sound: muted\n"
                     "[   2.117] scene: titles\n"
                     "[   2.300] animation: Roy: wave\n"
                     "[   2.350] speech: Roy: roy-welcome\n"
                     "[   2.350] animation: Roy: talking on\n"
                     "[   2.583] sound: effect: slide\n"
                     "[   2.617] titles: title: Area 1 / A first morning at the office\n"
                     "[   3.100] sound: unmuted\n"
                     "[   4.117] hud: prompt: Do you want to watch the tutorial? [Yes] [Skip]\n"
                     "[   4.850] animation: Roy: talking off\n"
                     "[   4.850] animation: Roy: idle on\n"
                     "[   5.350] step: Greet Roy\n"
                     "[   5.350] hud: hint: Press on Roy to say hello\n"
                     "[   5.367] highlight: on: Roy\n"
                     "[   5.867] animation: Roy: nod on\n"
                     "[   5.867] animation: Roy: nod off\n"
                     "[   5.883] hud: hint hidden\n"
                     "[   6.067] sound: effect: pop\n"
                     "[   6.167] step: Say hello\n"
                     "[   6.167] highlight: off: Roy\n");
    EXPECT_EQ(r.err, "");
    const std::string log = readFile(dir.file("play.log"));
    EXPECT_NE(log.find("info    Loaded scene Area1"), std::string::npos) << log;
    EXPECT_NE(log.find("walk.input:3: done"), std::string::npos) << log;
}

// With the same press of the guest button the full transcript has Welcome at 2.100 and Greet Roy
// at 5.350. A limit of 3 seconds falls between the two, so the first must appear and the second
// must not.
TEST(CommandLine, SecondsLimitTheRun) {
    ScratchFolder dir;
    dir.write("guest.input", "when object \"Guest button\" button \"Guest button\"\n");
    auto r = play(
        {sample, "--headless", "--seconds", "3", "--config", offline, "--input", dir.file("guest.input")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("step: Welcome"), std::string::npos);
    EXPECT_EQ(r.out.find("step: Greet Roy"), std::string::npos);
}

// Three problems with different weight: a wrong line and a missing script file stop the program
// with their own exit codes, while a step that never got its turn is only reported.
TEST(CommandLine, ScriptProblems) {
    ScratchFolder dir;
    dir.write("bad.input", "at 1 press\nat 2 jump\n");
    auto bad = play({sample, "--headless", "--input", dir.file("bad.input")});
    EXPECT_EQ(bad.code, play::exitBadContent);
    EXPECT_EQ(bad.err,
              "play: " + dir.file("bad.input") +
                  ":2: unknown command \"jump\" (expected at, after, when, press, release, click, pointer, "
                  "key, keys, type, button, choose, drag, head or quit)\n");
    auto missing = play({sample, "--headless", "--input", dir.file("none.input")});
    EXPECT_EQ(missing.code, play::exitNoInput);

    dir.write("late.input", "when object \"Nobody\" click\n");
    // No object is called Nobody, so the step is still waiting when the second is over. The exit
    // code stays 0, and stderr tells which line waited and for what.
    auto late = play(
        {sample, "--headless", "--seconds", "1", "--config", offline, "--input", dir.file("late.input")});
    EXPECT_EQ(late.code, 0);
    EXPECT_EQ(late.err, "play: " + dir.file("late.input") +
                            ":1: never ran: still waiting for an active object \"Nobody\"\n");
}

// The scratch folder itself is given as the log file. A folder cannot be opened for writing by any
// user, so the test does not depend on file permissions.
TEST(CommandLine, LogFileThatCannotBeWrittenExits73) {
    ScratchFolder dir;
    auto r =
        play({sample, "--headless", "--seconds", "1", "--config", offline, "--log", dir.path().string()});
    EXPECT_EQ(r.code, play::exitCannotCreate);
}

// The flag is set before the run begins, and the run has neither a time limit nor a script that
// quits, so the request is what has to end it. It calls commandLine directly because the play
// helper passes no flag.
TEST(CommandLine, StopRequestEndsTheRun) {
    std::atomic<bool> stop{true};
    const char* argv[] = {"play", sample.c_str(), "--headless", "--config", offline.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(play::commandLine(5, argv, out, err, &stop), play::exitInterrupted);
    // The play helper would have done this reset; a direct call has to do it itself.
    engine::resetRun();
}

} // namespace
