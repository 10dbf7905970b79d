// The runner's settings: the embedded defaults, a file over them key by key, relative folders
// taken from the file's folder, and every mistake reported as file:line:col.
#include "Settings.h"

#include "common/ScratchFolder.h"

#include <gtest/gtest.h>

using testing_support::ScratchFolder;

namespace {

TEST(Settings, DefaultsHaveNoAccessKeyAndAFileOverridesThemKeyByKey) {
    auto defaults = play::loadSettings(std::nullopt);
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->results.server, "http://127.0.0.1:8080");
    EXPECT_EQ(defaults->results.accessKey, "") << "no built-in key";
    EXPECT_EQ(defaults->results.timeoutSeconds, 10.0f);
    EXPECT_EQ(defaults->saveFolder, "");

    ScratchFolder dir;
    dir.write("play.toml",
              "[results]\nserver = \"https://results.example\"\naccess_key = \"k-0123456789abcdef\"\n"
              "timeout_seconds = 2.5\n[storage]\nsaves = \"saves\"\npending = \"/abs/pending\"\n");
    auto s = play::loadSettings(dir.file("play.toml"));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->results.server, "https://results.example");
    EXPECT_EQ(s->results.testingServer, "http://127.0.0.1:8081") << "kept from the defaults";
    EXPECT_EQ(s->results.accessKey, "k-0123456789abcdef");
    EXPECT_EQ(s->results.timeoutSeconds, 2.5f);
    EXPECT_EQ(s->saveFolder, dir.file("saves"));
    EXPECT_EQ(s->pendingFolder, "/abs/pending");
}

TEST(Settings, MistakesNameTheirFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* error; // after "FILE:"
    } cases[] = {
        {"[results]\naccess_key = 42\n", "2:14: results.access_key must be a string"},
        {"[results]\nserver = \"ftp://x\"\n", "2:10: results.server must start with http:// or https://"},
        {"[results]\ntimeout_seconds = 0\n",
         "2:19: results.timeout_seconds must be a number of seconds above 0 and at most 3600"},
        {"[results]\naccesskey = \"x\"\n", "2:13: results.accesskey is not a setting"},
        {"[storage]\nsaves = []\n", "2:9: storage.saves must be a string"},
        {"results = 1\n", "1:11: results must be a table"},
    };
    for (auto& c : cases) {
        ScratchFolder dir;
        dir.write("play.toml", c.text);
        auto s = play::loadSettings(dir.file("play.toml"));
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error(), dir.file("play.toml") + ":" + c.error) << c.text;
    }
}

} // namespace
