// Warnings about names a run resolves by name: jump targets that name no step template, names
// that several objects bear where steps look objects up by name, and step templates named like
// another object. They do not stop a level from loading; a level with errors lists them too.
#include "engine/ClassInfo.h"
#include "level/Support.h"

#include <cctype>

using namespace engine;

namespace {

std::vector<std::string> texts(const ContentErrors& errors) {
    std::vector<std::string> out;
    for (auto& e : errors) out.push_back(e.text());
    return out;
}

// A step named like a HUD panel, two objects named "Roy" that a click step looks up, and jump
// targets of both kinds of field, one right and two wrong.
const char* const scene = R"(objects:
  - name: HUD
    children:
      - name: Task
  - name: Roy
  - name: Roy
  - name: Task
    active: false
    components:
      - {clickForNext: {objectToClickOn: Roy, sceneNameToJumpTo: Singed}}
  - name: Signed
    active: false
    components:
      - {showPrompt: {jumpToSceneYes: Signed, jumpToSceneNo: Leave the office, promptMessage: ""}}
      - {changeScene: {sceneNameToJumpTo: ""}}
  - name: TimeLine
    components:
      - timeLineController: {timeLine: [Task, Signed]}
)";

TEST(NameWarnings, JumpTargetsAndAmbiguousNamesAreWarningsAtTheirPlace) {
    auto level = Level::fromSceneText(scene, "Area1.yaml");
    ASSERT_TRUE(level) << level_support::describe(level.error());
    EXPECT_EQ(
        texts(level->warnings()),
        (std::vector<std::string>{
            "Area1.yaml:7:11: Task: name: step-template \"Task\" has the name of another object of this "
            "scene, \"HUD/Task\" at Area1.yaml:4:15: copies of a step-template are found by name among "
            "the active objects, so the other object may be taken for the copy",
            "Area1.yaml:10:42: Task: clickForNext.objectToClickOn: \"Roy\" is the name of 2 objects of "
            "this scene (\"Roy\" at Area1.yaml:5:11, \"Roy\" at Area1.yaml:6:11): it is looked up by "
            "name, so the wrong one may be found",
            "Area1.yaml:10:66: Task: clickForNext.sceneNameToJumpTo: no step-template of this scene is "
            "named \"Singed\" (the nearest is \"Signed\")",
            "Area1.yaml:14:62: Signed: showPrompt.jumpToSceneNo: no step-template of this scene is named "
            "\"Leave the office\"",
        }));
}

TEST(NameWarnings, ALevelWithErrorsListsItsWarningsAmongThem) {
    const std::string broken = std::string(scene) + "  - name: Door\n    components: [doorOpener]\n";
    auto level = Level::fromSceneText(broken, "Area1.yaml");
    ASSERT_FALSE(level);
    auto all = texts(level.error());
    ASSERT_EQ(all.size(), 5u) << level_support::describe(level.error());
    EXPECT_EQ(all.back(), "Area1.yaml:20:18: Door: components: unknown component \"doorOpener\"");
}

TEST(NameWarnings, ScenesWithoutATimelineAndUniqueNamesAreQuiet) {
    // Without a timeline in the scene a jump target cannot be checked; one object per name is fine.
    auto level =
        Level::fromSceneText("objects:\n"
                             "  - name: Roy\n"
                             "  - name: Step\n"
                             "    components:\n"
                             "      - {clickForNext: {objectToClickOn: Roy, sceneNameToJumpTo: Anywhere}}\n",
                             "scene.yaml");
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->warnings().empty()) << level_support::describe(level->warnings());
    auto sample = Level::load(level_support::sampleLevel());
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->warnings().empty()) << level_support::describe(sample->warnings());
}

// Complete by construction: every authored text field that names a step to jump to is marked,
// so the check sees it; and every list a mark refers to exists.
TEST(NameWarnings, EveryJumpTargetFieldIsMarked) {
    std::vector<std::string> lists;
    for (const ClassInfo* info : ClassRegistry::all())
        for (const FieldInfo& f : info->fields)
            if (f.options.uniqueNames) lists.push_back(f.options.uniqueNames);
    int marked = 0;
    for (const ClassInfo* info : ClassRegistry::all())
        for (const FieldInfo& f : info->fields) {
            std::string lower;
            for (char ch : f.name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const bool jumpTarget =
                f.typeName == "string" &&
                (lower.find("jumpto") != std::string::npos || lower.find("scenenameto") != std::string::npos);
            if (jumpTarget) {
                ++marked;
                EXPECT_STREQ(f.options.nameOf, "step-template") << info->name << "." << f.name;
            }
            if (f.options.nameOf) {
                EXPECT_NE(std::find(lists.begin(), lists.end(), f.options.nameOf), lists.end())
                    << info->name << "." << f.name << " names a list no field declares";
            }
        }
    EXPECT_GE(marked, 5) << "sceneNameToJumpTo of three triggers, jumpToSceneYes and jumpToSceneNo";
}

} // namespace
