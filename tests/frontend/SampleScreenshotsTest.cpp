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
    const char* time; // simulated seconds
    const char* shows;
};

// Times from the playthrough's transcript: each a little after the thing appears, once its
// panel has faded in.
const Shot shots[] = {
    {"welcome-subtitle", "3.75", "the office after the fade from black, with Roy's first line as a subtitle"},
    {"outline", "9.45", "Roy highlighted with his outline while the pointer rests on him, and the hint box"},
    {"target-arrow", "16.3", "the target arrow pointing back to the coat rack behind the learner, and the task box"},
    {"message-box", "18.55", "the message box with its text"},
    {"document-viewer", "26", "the delivery note in the document viewer"},
    {"pointer-prompt", "28.4", "the pointer's yes/no prompt in front of the camera"},
};

TEST(SampleScreenshots, FramesAtFixedTimesLookAsStored) {
    testing_support::ScratchFolder dir;
    const std::string sample = source + "/levels/sample";
    const std::string script = sample + "/playthrough.input";
    const std::string config = source + "/tests/frontend/window.toml";
    std::vector<std::string> args{"play", sample, "--input", script, "--config", config, "--size", "960x540"};
    for (const Shot& s : shots) {
        args.push_back("--screenshot");
        args.push_back(s.time);
        args.push_back(dir.file(std::string(s.name) + ".png"));
    }
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = play::commandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    engine::resetRun();
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("step: Ask to sign"), std::string::npos)
        << "the run reached the last screenshot";
    for (const Shot& s : shots) {
        const std::string stored = source + "/tests/frontend/screenshots/" + s.name + ".png";
        EXPECT_EQ(frontend_test::compareWithStored(dir.file(std::string(s.name) + ".png"), stored), "")
            << s.name << ": " << s.shows;
    }
}

} // namespace
