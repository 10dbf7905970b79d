// The sample level's files build exactly the objects of the sample level built in code (all but
// the login screen, the scripted "Area1" and the "titles" beside it, which the playthrough in
// tests/play checks).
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

    EXPECT_FALSE(fromCode.empty());
    EXPECT_EQ(fromFiles, fromCode);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SampleLevelFiles, ::testing::Values("boot", "startup"));

TEST_F(EngineTest, SampleLevelNamesItsScenesInOrder) {
    auto level = Level::load(level_support::sampleLevel());
    ASSERT_TRUE(level) << level_support::describe(level.error());
    EXPECT_EQ(level->scenes(), (std::vector<std::string>{"boot", "startup", "menu", "Area1", "titles"}));
    EXPECT_EQ(level->firstScene(), sample::firstScene);
}

} // namespace
