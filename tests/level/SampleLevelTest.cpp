// The sample level's files build exactly the objects of the sample level built in code, and
// the level plays from its first scene to the end of its timeline.
#include "level/SampleLevelCode.h"
#include "level/Support.h"

using namespace engine;
using level_support::snapshot;
using testing_support::EngineTest;

namespace {

class SampleLevelFiles : public EngineTest, public ::testing::WithParamInterface<std::string> {
protected:
    Level load() {
        auto level = Level::load(level_support::sampleLevel());
        if (!level) ADD_FAILURE() << level_support::describe(level.error());
        return *level;
    }
};

TEST_P(SampleLevelFiles, SceneBuildsTheSameObjectsAsTheCodeBuiltScene) {
    const std::string scene = GetParam();
    sample::addScenes(world());
    ASSERT_TRUE(world().loadSceneNow(scene));
    const auto fromCode = snapshot(world());

    resetRun();
    auto level = Level::load(level_support::sampleLevel());
    ASSERT_TRUE(level) << level_support::describe(level.error());
    level->install(world());
    ASSERT_TRUE(world().loadSceneNow(scene));
    const auto fromFiles = snapshot(world());

    EXPECT_FALSE(fromCode.empty() && scene != "titles");
    EXPECT_EQ(fromFiles, fromCode);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SampleLevelFiles,
                         ::testing::Values("boot", "startup", "menu", "Area1", "titles"));

TEST_F(EngineTest, SampleLevelNamesTheScenesOfTheCodeBuiltLevelInTheSameOrder) {
    sample::addScenes(world());
    auto level = Level::load(level_support::sampleLevel());
    ASSERT_TRUE(level) << level_support::describe(level.error());
    EXPECT_EQ(level->scenes(), world().sceneOrder());
    EXPECT_EQ(level->firstScene(), sample::firstScene);
}

TEST_F(EngineTest, SampleLevelPlaysFromItsFirstSceneToTheEndOfItsTimeline) {
    auto level = Level::load(level_support::sampleLevel());
    ASSERT_TRUE(level) << level_support::describe(level.error());
    level->install(world());
    ASSERT_TRUE(world().loadSceneNow(level->firstScene()));
    auto& checker = static_cast<ManualReachability&>(*world().services().reachability);
    step();
    checker.deliver(NetStatus::NoConnection);

    stepUntil([&] { return world().transcript().contains("step", "Leave"); }, 60 * 30);
    std::vector<std::string> seen;
    for (auto& line : world().transcript().lines()) seen.push_back(line.channel + ": " + line.text);
    std::vector<std::string> expected{"scene: boot", "scene: startup", "scene: menu", "scene: Area1"};
    for (auto& name : sample::stepNames()) expected.push_back("step: " + name);
    EXPECT_EQ(seen, expected);
}

} // namespace
