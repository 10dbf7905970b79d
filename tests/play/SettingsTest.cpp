// The runner's settings: the embedded defaults, a file over them key by key, relative folders
// taken from the file's folder, and every mistake reported as file:line:col.
#include "Settings.h"

#include "common/ScratchFolder.h"

#include <gtest/gtest.h>

using testing_support::ScratchFolder;

namespace {

// Checks play::loadSettings with no path, with valid files and with files that hold one mistake
// apiece. No path gives the embedded defaults; a path gives those defaults with the file's keys
// laid over them. A failed load carries a message in place of settings, so the tests assert the
// outcome before they read a value or the error. The files are written to scratch folders, and
// expected paths are built from the same folder.
TEST(Settings, DefaultsHaveNoAccessKeyAndAFileOverridesThemKeyByKey) {
    auto defaults = play::loadSettings(std::nullopt);
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->results.server, "http://127.0.0.1:8080");
    EXPECT_EQ(defaults->results.accessKey, "") << "no built-in key";
    EXPECT_EQ(defaults->results.timeoutSeconds, 10.0f);
    EXPECT_EQ(defaults->saveFolder, "");

    ScratchFolder dir;
    // The text leaves out the testing server, to show that a table given in part keeps its other
    // defaults, and pairs a relative folder with an absolute one. 2.5 is exact in binary, so the
    // float can be compared without a tolerance.
    dir.write("play.toml",
              "[results]\nserver = \"https://results.example\"\naccess_key = \"k-0123456789abcdef\"\n"
              "timeout_seconds = 2.5\n[storage]\nsaves = \"saves\"\npending = \"/abs/pending\"\n");
    auto s = play::loadSettings(dir.file("play.toml"));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->results.server, "https://results.example");
    EXPECT_EQ(s->results.testingServer, "http://127.0.0.1:8081") << "kept from the defaults";
    EXPECT_EQ(s->results.accessKey, "k-0123456789abcdef");
    EXPECT_EQ(s->results.timeoutSeconds, 2.5f);
    // The relative folder is joined to the folder of play.toml, not to the working directory; the
    // absolute one below comes through unchanged.
    EXPECT_EQ(s->saveFolder, dir.file("saves"));
    EXPECT_EQ(s->pendingFolder, "/abs/pending");
}

TEST(Settings, MistakesNameTheirFileLineAndColumn) {
    struct Case {
        const char* text;
        // The column is that of the value, even when the key is what is wrong: "accesskey = "
        // takes 12 characters, so its error is at 2:13.
        const char* error; // after "FILE:"
    } cases[] = {
        {"[results]\naccess_key = 42\n", "2:14: results.access_key must be a string"},
        {"[results]\nserver = \"ftp://x\"\n", "2:10: results.server must start with http:// or https://"},
        {"[results]\ntimeout_seconds = 0\n",
         "2:19: results.timeout_seconds must be a number of seconds above 0 and at most 3600"},
        {"[results]\naccesskey = \"x\"\n", "2:13: results.accesskey is not a setting"},
        {"[storage]\nsaves = []\n", "2:9: storage.saves must be a string"},
        {"results = 1\n", "1:11: results must be a table"},
        {"[audio]\nmaster = 2\n", "2:10: audio.master must be a number from 0 to 1"},
        {"[audio]\nmusic = \"loud\"\n", "2:9: audio.music must be a number from 0 to 1"},
        {"[window]\nwidth = 0\n", "2:9: window.width must be a whole number of pixels above 0"},
        {"[window]\nheight = 7.5\n", "2:10: window.height must be a whole number of pixels above 0"},
        {"[window]\nfullscreen = 1\n", "2:14: window.fullscreen must be true or false"},
        {"[window]\nmode = \"vr\"\n", "2:8: window.mode must be \"mobile\" or \"headset\""},
        {"[window]\nui_scale = 10\n", "2:12: window.ui_scale must be a number from 0.25 to 4"},
        {"[window]\nvsync = true\n", "2:9: window.vsync is not a setting"},
    };
    for (auto& c : cases) {
        ScratchFolder dir;
        dir.write("play.toml", c.text);
        auto s = play::loadSettings(dir.file("play.toml"));
        // Stops the whole test at the first text that loads, because s would then hold no error to
        // read below.
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error(), dir.file("play.toml") + ":" + c.error) << c.text;
    }
}

TEST(Settings, WindowAndSoundSettingsOverTheirDefaults) {
    auto defaults = play::loadSettings(std::nullopt);
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->width, 1280);
    EXPECT_EQ(defaults->height, 720);
    EXPECT_FALSE(defaults->fullscreen);
    EXPECT_TRUE(defaults->subtitles);
    EXPECT_FALSE(defaults->headsetMode);

    ScratchFolder dir;
    // speech = 1 is a TOML integer at the very top of the 0 to 1 range, so this also checks that
    // whole numbers and the upper bound are accepted.
    dir.write("play.toml", "[window]\nwidth = 800\nui_scale = 1.5\nmode = \"headset\"\nsubtitles = false\n"
                           "[audio]\nmaster = 0.5\nspeech = 1\n");
    auto s = play::loadSettings(dir.file("play.toml"));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->width, 800);
    EXPECT_EQ(s->height, 720) << "keys not in the file keep their defaults";
    EXPECT_FLOAT_EQ(s->uiScale, 1.5f);
    EXPECT_TRUE(s->headsetMode);
    EXPECT_FALSE(s->subtitles);
    EXPECT_FLOAT_EQ(s->masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(s->speechVolume, 1.0f);
    // Compared with the loaded default and not a literal, so a new default music volume needs no
    // edit here.
    EXPECT_FLOAT_EQ(s->musicVolume, defaults->musicVolume);
}
} // namespace
