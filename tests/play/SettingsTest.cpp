// The runner's settings: embedded defaults, a file over them key by key, and the errors of a
// wrong file as file:line:col.
#include "Settings.h"

#include "common/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScratchFolder;

TEST(Settings, DefaultsAndAFileOverThem) {
    auto defaults = play::loadSettings(std::nullopt);
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->width, 1280);
    EXPECT_EQ(defaults->height, 720);
    EXPECT_FALSE(defaults->fullscreen);
    EXPECT_TRUE(defaults->subtitles);
    EXPECT_FALSE(defaults->headsetMode);

    ScratchFolder dir;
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
    EXPECT_FLOAT_EQ(s->musicVolume, defaults->musicVolume);
}

struct Bad {
    const char* text;
    const char* error; // after "FILE:"
};

class BadSettings : public ::testing::TestWithParam<Bad> {};

TEST_P(BadSettings, NameFileLineColumnAndWhatIsExpected) {
    ScratchFolder dir;
    dir.write("play.toml", GetParam().text);
    auto s = play::loadSettings(dir.file("play.toml"));
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), dir.file("play.toml") + ":" + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSettings,
    ::testing::Values(
        Bad{"[audio]\nmaster = 2\n", "2:10: audio.master must be a number from 0 to 1"},
        Bad{"[audio]\nmusic = \"loud\"\n", "2:9: audio.music must be a number"},
        Bad{"[window]\nwidth = 0\n", "2:9: window.width must be a whole number above 0"},
        Bad{"[window]\nheight = 7.5\n", "2:10: window.height must be a whole number"},
        Bad{"[window]\nfullscreen = 1\n", "2:14: window.fullscreen must be true or false"},
        Bad{"[window]\nmode = \"vr\"\n", "2:8: window.mode must be \"mobile\" or \"headset\""},
        Bad{"[window]\nui_scale = 10\n", "2:12: window.ui_scale must be a number from 0.25 to 4"},
        Bad{"[network]\nreachability_url = 5\n", "2:20: network.reachability_url must be a string"}));

} // namespace
