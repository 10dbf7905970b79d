// What a level file builds: objects, references resolved to the right objects, assets,
// content templates, and hooks that run only once a scene or copy is complete.
#include "characters/speechScript.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "level/Support.h"
#include "timeline/hangonForSeconds.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::ScratchFolder;

namespace {

// Records, when it wakes, what its references resolve to: a reference to an object built
// after it must already be in place.
class watcher : public Behaviour {
    ENGINE_BEHAVIOUR(watcher)
public:
    // An ObjectRef is written as a path and can name any object, even one without behaviours such
    // as Later/Child.
    ObjectRef target;
    // Also written as an object's path, but it resolves to the hangonForSeconds on that object, so
    // the object must carry one.
    Ref<hangonForSeconds> wait;
    std::shared_ptr<const Material> material;
    std::vector<ObjectRef> list;

    // Shared by all watchers and by all tests of the program, in the order they wake. It outlives
    // a world, so SetUp has to empty it.
    static inline std::vector<std::string> seen;
    static void describe(ClassBuilder<watcher>& c) { ENGINE_FIELDS(c, target, wait, material, list); }
    // Turns the references into text at the moment of the hook. Looking at the fields after
    // loading could not tell whether they were in place before awake or filled in later.
    void awake() override {
        seen.push_back(gameObject().path() + " -> " + (target ? target->path() : "none") + " / " +
                       (wait ? std::to_string(wait->waitFor) : "none") + " / children " +
                       std::to_string(gameObject().childCount()));
    }
};
class LevelBuild : public EngineTest {
protected:
    // The base set-up runs first. Clearing the static list keeps the exact comparisons below from
    // seeing wakes of an earlier test.
    void SetUp() override {
        EngineTest::SetUp();
        watcher::seen.clear();
    }
    // Loads a folder that is expected to be valid. ASSERT macros need a function returning void,
    // so a failure is recorded with ADD_FAILURE and an empty level is handed back, which relies on
    // empty text being a valid scene.
    Level load(const ScratchFolder& dir) {
        auto level = Level::load(dir.path());
        if (!level) {
            ADD_FAILURE() << level_support::describe(level.error());
            return *Level::fromSceneText("", "empty.yaml");
        }
        return *level;
    }
};

// First stands before Later in the file and points forward to it, so its awake can only print the
// expected text if references are resolved after all objects are built.
TEST_F(LevelBuild, ReferencesAreInPlaceBeforeAnyHookRuns) {
    ScratchFolder dir;
    dir.write("level.yaml", "firstScene: s\nscenes: {s: s.yaml}\n");
    dir.write("s.yaml",
              "objects:\n"
              "  - name: First\n"
              "    components: [{watcher: {target: Later/Child, wait: Later, list: [Later, First]}}]\n"
              "  - name: Later\n"
              "    tag: door\n"
              "    layer: 3\n"
              "    position: [1, 2, 3]\n"
              "    rotation: [0, 90, 0]\n"
              "    scale: [2, 2, 2]\n"
              "    components: [{hangonForSeconds: {waitFor: 4, enabled: false}}]\n"
              "    children:\n"
              "      - name: Child\n"
              "        active: false\n");
    Level level = load(dir);
    level.install(world());
    ASSERT_TRUE(world().loadSceneNow("s"));

    // One watcher gives one entry. 4.000000 is waitFor: 4 through std::to_string, which prints six
    // decimals; the reference resolves although that behaviour is disabled and Child is inactive.
    EXPECT_EQ(watcher::seen, std::vector<std::string>{"First -> Later/Child / 4.000000 / children 0"});
    Object* later = world().find("Later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->tag(), "door");
    EXPECT_EQ(later->layer, 3);
    EXPECT_NEAR(later->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(later->transform().localScale(), glm::vec3(2));
    EXPECT_FALSE(later->getComponent<hangonForSeconds>()->enabled());
    EXPECT_FALSE(later->child(0)->activeSelf());
    auto* w = world().find("First")->getComponent<watcher>();
    ASSERT_EQ(w->list.size(), 2u);
    EXPECT_EQ(w->list[0].get(), later);
    // An object may refer to itself: the second list item, First, is the watcher's own object.
    EXPECT_EQ(w->list[1].get(), &w->gameObject());
}

TEST_F(LevelBuild, AssetsAreSharedByIdAndMayReferToEachOther) {
    ScratchFolder dir;
    // paint names the texture wood before wood is declared, so asset references cannot depend on
    // the order in the file.
    dir.write("level.yaml", "firstScene: s\nscenes: {s: s.yaml}\n"
                            "assets:\n"
                            "  - material: paint\n    color: [1, 0, 0, 1]\n    texture: wood\n"
                            "  - texture: wood\n    file: wood.png\n"
                            "  - clip: hello\n    length: 2.5\n");
    // The explicit length of 24 keeps the zero bytes; without it the string would end at the first
    // one.
    dir.write("wood.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24));
    dir.write("s.yaml",
              "assets:\n  - picture: logo\nobjects:\n"
              "  - name: A\n    components: [{watcher: {material: paint}}, {speechScript: {speech: hello}}]\n"
              "  - name: B\n    components: [{watcher: {material: paint}}]\n");
    Level level = load(dir);
    // Three assets from level.yaml plus logo from s.yaml make 4, counted before the scene is
    // loaded.
    EXPECT_EQ(level.assetCount(), 4u);
    level.install(world());
    ASSERT_TRUE(world().loadSceneNow("s"));
    auto* a = world().find("A")->getComponent<watcher>();
    auto* b = world().find("B")->getComponent<watcher>();
    ASSERT_TRUE(a->material);
    // Comparing shared pointers compares addresses, so this proves one shared material and not two
    // equal ones.
    EXPECT_EQ(a->material, b->material);
    EXPECT_EQ(a->material->color(), glm::vec4(1, 0, 0, 1));
    ASSERT_TRUE(a->material->mainTexture());
    // The texture keeps the file name as written in the level, relative to the folder checked
    // next.
    EXPECT_EQ(a->material->mainTexture()->file, "wood.png");
    EXPECT_EQ(level.folder(), dir.path());
    auto* speech = world().find("A")->getComponent<speechScript>();
    ASSERT_TRUE(speech->speech);
    EXPECT_EQ(speech->speech->length, 2.5f);
    EXPECT_EQ(std::dynamic_pointer_cast<const Picture>(level.asset("logo"))->id, "logo");
}

TEST_F(LevelBuild, ContentTemplatesAreCopiedByPathAndCompleteBeforeTheirHooks) {
    ScratchFolder dir;
    // A template is given either as a file or in place as a single object. Paths inside it start
    // at its own root, hence Walking help/Text without HUD.
    dir.write("level.yaml", "firstScene: s\nscenes: {s: s.yaml}\n"
                            "content:\n"
                            "  help topics/Door: help/door.yaml\n"
                            "  help topics/Walking:\n"
                            "    name: Walking help\n"
                            "    components: [{watcher: {target: Walking help/Text}}]\n"
                            "    children: [{name: Text}]\n");
    dir.write("help/door.yaml", "objects:\n  - name: Door help\n    children: [{name: Text}]\n");
    dir.write("s.yaml", "objects:\n  - name: HUD\n");
    Level level = load(dir);
    EXPECT_EQ(level.contentPaths(), (std::vector<std::string>{"help topics/Door", "help topics/Walking"}));
    level.install(world());
    ASSERT_TRUE(world().loadSceneNow("s"));
    // The prefix selects the paths but is not cut off from them.
    EXPECT_EQ(world().content().paths("help topics/"), level.contentPaths());

    Object* hud = world().find("HUD");
    Object* first = world().content().instantiate("help topics/Walking", hud);
    Object* second = world().content().instantiate("help topics/Walking", hud);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parent(), hud);
    EXPECT_TRUE(first->activeInHierarchy());
    // Each copy's reference points into that copy.
    EXPECT_EQ(first->getComponent<watcher>()->target.get(), first->child(0));
    EXPECT_EQ(second->getComponent<watcher>()->target.get(), second->child(0));
    // Two copies give two entries, so the template itself never woke. HUD/ and children 1 show
    // that parent and child were attached before awake ran.
    EXPECT_EQ(watcher::seen,
              (std::vector<std::string>{"HUD/Walking help -> HUD/Walking help/Text / none / children 1",
                                        "HUD/Walking help -> HUD/Walking help/Text / none / children 1"}));

    Object* door = world().content().instantiate("help topics/Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(level_support::snapshot(*door).size(), 2u);
    // An unknown path yields null and a log entry that names it.
    EXPECT_EQ(world().content().instantiate("help topics/Nothing"), nullptr);
    EXPECT_TRUE(log().contains("no content at \"help topics/Nothing\""));
}

TEST_F(LevelBuild, ContentTemplateErrorsAreReported) {
    ScratchFolder dir;
    dir.write("level.yaml",
              "firstScene: s\nscenes: {s: s.yaml}\ncontent:\n  help topics/Door: help/door.yaml\n"
              "  help topics/Two: two.yaml\n");
    // An empty scene is valid.
    dir.write("s.yaml", "");
    // Elsewhere is looked up only within the template. The position is that of the value: in the
    // third line the word Elsewhere starts at column 37.
    dir.write("help/door.yaml",
              "objects:\n  - name: Door help\n    components: [{watcher: {target: Elsewhere}}]\n");
    dir.write("two.yaml", "objects:\n  - name: A\n  - name: B\n");
    // Calls Level::load directly, because the fixture's load would count the expected errors as a
    // test failure. Template errors appear here, before anything is instantiated.
    auto level = Level::load(dir.path());
    ASSERT_FALSE(level);
    auto text = level_support::describe(level.error());
    EXPECT_NE(text.find("help/door.yaml:3:37: Door help: watcher.target: dangling reference: no object "
                        "\"Elsewhere\" in this template"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("two.yaml:1:1: a content template holds exactly one object, under objects"),
              std::string::npos)
        << text;
}

// A level made from text alone has one scene, loaded by the name "scene" whatever file name was
// passed, here a.yaml. The transcript's text is that scene name, and its channel happens to be the
// same word.
TEST_F(LevelBuild, LoadingASceneAddsItToTheTranscript) {
    auto level = Level::fromSceneText("objects: [{name: A}]\n", "a.yaml");
    ASSERT_TRUE(level);
    level->install(world());
    ASSERT_TRUE(world().loadSceneNow("scene"));
    ASSERT_EQ(world().transcript().lines().size(), 1u);
    EXPECT_EQ(world().transcript().lines()[0].channel, "scene");
    EXPECT_EQ(world().transcript().lines()[0].text, "scene");
}

} // namespace
