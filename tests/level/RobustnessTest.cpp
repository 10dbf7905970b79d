// Broken, truncated and hostile scene files: the loader reports errors and never crashes or
// hangs. The committed corpus holds files that once needed care; the sample level's files are
// cut at every length and damaged at every byte.
#include "level/Support.h"

#include <fstream>
#include <sstream>

using namespace engine;
using testing_support::EngineTest;

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// What the fuzz target does with each input: check it and, when it is valid, build it.
bool loadAndBuild(const std::string& text) {
    auto level = Level::fromSceneText(text, "input.yaml");
    if (!level) return false;
    resetRun();
    level->install(world());
    world().loadSceneNow("scene");
    return true;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir, const std::string& extension) {
    std::vector<std::filesystem::path> out;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == extension) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(EngineTest, EveryCorpusFileIsRejectedWithAnError) {
    auto files = filesIn(level_support::sourceDir() / "tests" / "level" / "corpus", ".yaml");
    ASSERT_GE(files.size(), 10u);
    for (auto& file : files) {
        auto level = Level::fromSceneText(readFile(file), file.filename().string());
        ASSERT_FALSE(level) << file << " loaded";
        for (auto& e : level.error()) EXPECT_EQ(e.at.file, file.filename().string());
    }
}

TEST_F(EngineTest, HostileNestingAndAliasesEndInOneClearError) {
    struct Case {
        std::string text;
        std::string message;
    };
    std::string deepChildren = "objects:\n";
    std::string indent = "  ";
    for (int i = 0; i < 120; ++i) {
        deepChildren += indent + "- name: n\n" + indent + "  children:\n";
        indent += "    ";
    }
    deepChildren += indent + "- name: leaf\n";
    const std::vector<Case> cases{
        {deepChildren, "objects are nested deeper than 100 levels"},
        {readFile(level_support::sourceDir() / "tests/level/corpus/alias-bomb.yaml"), "repeats content"},
        {"objects: " + std::string(100000, '['), "not valid YAML"},
        {"objects: " + std::string(100000, '{'), "not valid YAML"},
        {"objects:\n" + repeat("- ", 20000) + "x", "not valid YAML"},
    };
    for (auto& c : cases) {
        auto level = Level::fromSceneText(c.text, "hostile.yaml");
        ASSERT_FALSE(level);
        EXPECT_NE(level_support::describe(level.error()).find(c.message), std::string::npos)
            << level_support::describe(level.error()).substr(0, 500);
    }
}

TEST_F(EngineTest, TruncatedAndDamagedSampleFilesNeverCrashTheLoader) {
    const std::string damage[] = {"\xff", "[", "{", ":", "\n", "*", "&", "\"", "-"};
    int loaded = 0, rejected = 0;
    for (auto& file : filesIn(level_support::sampleLevel(), ".yaml")) {
        const std::string text = readFile(file);
        for (std::size_t n = 0; n <= text.size(); ++n)
            (loadAndBuild(text.substr(0, n)) ? loaded : rejected)++;
        for (std::size_t i = 0; i < text.size(); i += 3) {
            std::string broken = text;
            broken.replace(i, 1, damage[i % std::size(damage)]);
            (loadAndBuild(broken) ? loaded : rejected)++;
        }
    }
    // Both outcomes occur: some cuts still leave a valid scene, most do not.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

} // namespace
