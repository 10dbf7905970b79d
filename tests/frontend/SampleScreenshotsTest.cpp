// The sample level in the window, played with its shipped script through the runner's own
// --screenshot: the frames at fixed simulated times look as stored (tests/frontend/screenshots,
// each looked at by a person when it was made).
#include "CommandLine.h"
#include "Images.h"
#include "common/ScratchFolder.h"
#include "engine/Statics.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string source = TRAINER_SOURCE_DIR;

struct Shot {
    const char* name;
    const char* anchor; // a transcript line of the headless playthrough
    double after;       // simulated seconds after it
    const char* shows;
};

// Each a little after the thing appears, once its panel has faded in. The times come from the
// headless transcript of the same playthrough, so that the level's content may change before
// the frames without the test being rewritten (the stored frames are then made anew).
const Shot shots[] = {
    {"welcome-subtitle", "speech: Roy: roy-welcome", 2.4,
     "the office after the fade from black, with Roy's first line as a subtitle"},
    {"outline", "step: Greet Roy", 5.1,
     "Roy highlighted with his outline while the pointer rests on him, and the hint box"},
    {"target-arrow", "highlight: arrow on: Coat rack", 0.6,
     "the target arrow pointing back to the coat rack behind the learner, and the task box"},
    {"message-box", "hud: message: Now check the door.", 0.33, "the message box with its text"},
    {"document-viewer", "hud: document: delivery-note", 0.9, "the delivery note in the document viewer"},
    {"pointer-prompt", "hud: pointer prompt: Sign for the parcel? [Sign] [Later]", 0.25,
     "the pointer's yes/no prompt in front of the camera"},
    {"phone-chat", "chat: continue", 0.3,
     "the phone's chat with Roy: older messages dimmed, the learner's answer on the right, the continue "
     "prompt"},
    {"phone-map", "map: map opened", 0.4,
     "the map's top view of the office without its ceiling, with numbered markers and the destination "
     "highlighted"},
};

std::vector<std::string> playArgs(const std::vector<std::string>& extra) {
    const std::string sample = source + "/levels/sample";
    std::vector<std::string> args{"play",     sample,
                                  "--input",  sample + "/playthrough.input",
                                  "--config", source + "/tests/frontend/window.toml"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

int play(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    const int code = play::commandLine(static_cast<int>(argv.size()), argv.data(), o, e);
    engine::resetRun();
    out = o.str();
    err = e.str();
    return code;
}

// The simulated time of the first transcript line reading `text`, or -1.
double timeOf(const std::string& transcript, const std::string& text) {
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        auto close = line.find("] ");
        if (line.size() > 2 && line[0] == '[' && close != std::string::npos && line.substr(close + 2) == text)
            return std::stod(line.substr(1, close - 1));
    }
    return -1;
}

TEST(SampleScreenshots, FramesAtFixedTimesLookAsStored) {
    std::string out, err;
    ASSERT_EQ(play(playArgs({"--headless", "--seconds", "120"}), out, err), 0) << err;
    testing_support::ScratchFolder dir;
    std::vector<std::string> window{"--size", "960x540"};
    for (const Shot& s : shots) {
        const double at = timeOf(out, s.anchor);
        ASSERT_GE(at, 0) << "the playthrough shows \"" << s.anchor << "\"";
        window.push_back("--screenshot");
        window.push_back(std::to_string(at + s.after));
        window.push_back(dir.file(std::string(s.name) + ".png"));
    }
    ASSERT_EQ(play(playArgs(window), out, err), 0) << err;
    for (const Shot& s : shots) {
        const std::string stored = source + "/tests/frontend/screenshots/" + s.name + ".png";
        EXPECT_EQ(frontend_test::compareWithStored(dir.file(std::string(s.name) + ".png"), stored), "")
            << s.name << ": " << s.shows;
    }
}

} // namespace
