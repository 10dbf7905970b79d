// --start-at: a run that begins the sample level's timeline at a step plays, from that step on,
// what a full run shows from there; the login screen passes by itself (a guest, or the settings'
// test learner, logged in offline as a login would leave it); a wrong step is an error naming
// the nearest steps.
#include "CommandLine.h"
#include "common/Fixture.h"
#include "common/ScratchFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using testing_support::ScratchFolder;

namespace {

const std::string source = TRAINER_SOURCE_DIR;
const std::string sample = source + "/levels/sample";
const std::string offline = source + "/tests/play/offline.toml";

struct Played {
    int code = 0;
    std::vector<std::string> lines; // "channel: text"
    std::string err, log;

    std::vector<std::string> from(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return {it, lines.end()};
    }
};

Played play(std::vector<std::string> args) {
    ScratchFolder dir;
    const std::string logFile = dir.file("play.log");
    args.insert(args.begin(), {"play", sample, "--headless", "--seconds", "120", "--log", logFile});
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Played r;
    r.code = play::commandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    engine::resetRun();
    r.err = err.str();
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        if (auto close = line.find("] "); !line.empty() && line[0] == '[' && close != std::string::npos)
            r.lines.push_back(line.substr(close + 2));
    std::ifstream logIn(logFile);
    std::ostringstream log;
    log << logIn.rdbuf();
    r.log = log.str();
    return r;
}

// The shipped playthrough's lines from the step's own on, after the lines that answer the
// tutorial titles every level start shows.
std::string scriptFrom(const std::string& step) {
    std::ifstream in(sample + "/playthrough.input");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto at = std::find(lines.begin(), lines.end(), "when log \"Scene: *" + step + "*\"");
    EXPECT_NE(at, lines.end()) << step;
    std::string script = "when log \"reset titles\"\nafter 2.5 button \"No\"\n";
    for (auto it = at + 1; it < lines.end(); ++it) script += *it + "\n";
    return script;
}

TEST(StartAt, PlaysFromTheStepAsAFullRunDoes) {
    ScratchFolder dir;
    dir.write("from.input", scriptFrom("Sign now"));
    const Played full = play({"--input", sample + "/playthrough.input", "--config", offline});
    const Played started =
        play({"--start-at", "Sign now", "--input", dir.file("from.input"), "--config", offline});
    ASSERT_EQ(started.code, 0) << started.err;
    EXPECT_EQ(started.err, "") << "no warnings, and the script ran to its end";

    // The level's start up to its menu, and then no step before the one asked for.
    const std::vector<std::string> start{
        "scene: boot",      "scene: startup", "scene: menu",  "view: camera: Menu camera (perspective)",
        "menu: main panel", "menu: loading",  "scene: Area1", "view: camera: Main Camera (perspective)",
        "step: Sign now"};
    ASSERT_GE(started.lines.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(started.lines.begin(), started.lines.begin() + start.size()), start);

    // What every level start shows (the titles, the first second muted) and what the replays
    // show (the player placed at the desk; Roy re-placed at the door spot, whose door opens and
    // closes; the menu bar), then exactly the full run's lines, but for Roy's animator flags,
    // which follow his lines of the earlier steps (talking at every other line, idle since the
    // welcome), and the current task the map shows with its top view, which an earlier step
    // chose.
    const std::vector<std::string> levelStart{"scene: titles",
                                              "titles: title: Area 1 / A first morning at the office",
                                              "hud: prompt: Do you want to watch the tutorial? [Yes] [Skip]",
                                              "hud: prompt answered: Skip",
                                              "hud: prompt hidden",
                                              "sound: muted",
                                              "sound: unmuted",
                                              "player: moved to: Desk spot",
                                              "animation: Office door: open on",
                                              "sound: Office door: door-open",
                                              "world: door opened: Office door",
                                              "animation: Office door: open off",
                                              "sound: Office door: door-close",
                                              "world: door closed: Office door",
                                              "sound: effect: slide"};
    auto got = started.from("step: Sign now");
    for (const auto& line : levelStart) {
        auto it = std::find(got.begin(), got.end(), line);
        ASSERT_NE(it, got.end()) << line;
        got.erase(it);
    }
    auto expected = full.from("step: Sign now");
    ASSERT_GT(expected.size(), 60u);
    // The music follows the learner's menu-bar choice, which the full run makes before the step
    // and a started run does not.
    auto notRoysFlags = [](std::vector<std::string> lines) {
        std::erase_if(lines, [](const std::string& l) {
            return l.rfind("animation: Roy: ", 0) == 0 || l.rfind("hud: task", 0) == 0 ||
                   l.rfind("sound: music: ", 0) == 0;
        });
        return lines;
    };
    EXPECT_EQ(notRoysFlags(got), notRoysFlags(expected));
    EXPECT_NE(started.log.find("--start-at: playing as a guest"), std::string::npos);
}

TEST(StartAt, ATestLearnerOfflineIsLoggedInAndStillStartsAtTheStep) {
    ScratchFolder dir;
    dir.write("learner.toml", "[network]\nreachability_url = \"http://127.0.0.1:9/health\"\n"
                              "[authoring]\ntest_learner = \"anna\"\ntest_password = \"secret-word\"\n");
    const Played r = play({"--start-at", "24", "--config", dir.file("learner.toml")});
    ASSERT_EQ(r.code, 0) << r.err;
    auto steps = r.lines;
    std::erase_if(steps, [](const std::string& l) { return l.rfind("step: ", 0) != 0; });
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "step: Wet floor") << "a logged-in learner starts at 0 unless told otherwise";
    EXPECT_NE(r.log.find("--start-at: playing as anna"), std::string::npos);
    EXPECT_EQ(r.log.find("secret-word"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "menu: loading"), 1);
}

TEST(StartAt, AWrongStepIsAUsageErrorNamingTheNearest) {
    struct Case {
        std::string asked, message;
    } cases[] = {
        {"Gret Roy", "play: --start-at: no step is named \"Gret Roy\"; the nearest: \"Greet Roy\"\n"},
        {"Sign nw", "play: --start-at: no step is named \"Sign nw\"; the nearest: \"Sign now\"\n"},
        {"45", "play: --start-at: step 45 is past the last step of the timeline (44: \"Leave\")\n"},
    };
    for (const auto& c : cases) {
        const Played r = play({"--start-at", c.asked, "--config", offline});
        EXPECT_EQ(r.code, play::exitUsage) << c.asked;
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(r.lines.empty()) << "nothing runs";
    }
}

} // namespace
