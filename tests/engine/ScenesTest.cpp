// Scenes: replacing loads at the end of the frame, persistent objects, background loads,
// additive loads and unloads, unknown names.
#include "common/Fixture.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Shared by all behaviours in this file and not tied to a world, so SetUp clears it, and tests
// clear it again after their preparations.
std::vector<std::string> hooks;

// Writes down when its object wakes and when it is destroyed, so that one list shows the order of
// both across scenes.
class Marker : public Behaviour {
    ENGINE_BEHAVIOUR(Marker)
public:
    void awake() override { hooks.push_back(gameObject().name() + ":awake"); }
    void onDestroy() override { hooks.push_back(gameObject().name() + ":onDestroy"); }
};
class SceneTest : public EngineTest {
protected:
    // Called a second time by the background load test, since resetRun forgets the scenes added
    // here.
    void SetUp() override {
        EngineTest::SetUp();
        hooks.clear();
        // Each scene builds a root with one child, named after the scene and both marked. The
        // builders run later, after the loop has ended; they may keep the pointer because it
        // refers to a string literal.
        for (const char* scene : {"Lobby", "Hall", "Side"})
            world().addScene(scene, [scene](World& w) {
                Object& root = w.createObject(std::string(scene) + "Root");
                root.addComponent<Marker>();
                w.createObject(std::string(scene) + "Child", &root).addComponent<Marker>();
            });
    }
    bool exists(const char* name) { return world().find(name) != nullptr; }
    // The objects that exist, by name, for comparing whole worlds.
    std::vector<std::string> rootNames() {
        // Keeps the order of roots(), so the comparisons below check the order of the objects as
        // well as their names.
        std::vector<std::string> out;
        for (Object* r : world().roots()) out.push_back(r->name());
        return out;
    }
};

TEST_F(SceneTest, LoadSceneReplacesEveryNonPersistentObjectAtTheEndOfTheFrame) {
    ASSERT_TRUE(world().loadSceneNow("Lobby"));
    Object& keeper = world().createObject("Keeper");
    // Only the parent is made persistent, so this child must survive through it. Its marker would
    // add an onDestroy line to the list if it did not.
    world().createObject("KeeperChild", &keeper).addComponent<Marker>();
    world().dontDestroyOnLoad(keeper);
    world().createObject("Spawned"); // made at run time: belongs to the active scene
    EXPECT_EQ(world().activeScene(), "Lobby");
    // Drops the awake lines of the preparation, so the list holds only what the replacing load
    // causes.
    hooks.clear();

    world().loadScene("Hall");
    EXPECT_TRUE(exists("LobbyRoot")) << "nothing happens before the end of the frame";
    step();
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"Keeper", "HallRoot"}));
    EXPECT_TRUE(exists("KeeperChild"));
    // The old scene is destroyed completely before the new one wakes, and in both the root comes
    // before its child.
    EXPECT_EQ(hooks, (std::vector<std::string>{"LobbyRoot:onDestroy", "LobbyChild:onDestroy",
                                               "HallRoot:awake", "HallChild:awake"}));
    EXPECT_EQ(world().activeScene(), "Hall");
    EXPECT_FALSE(world().isSceneLoaded("Lobby"));
    EXPECT_TRUE(log().hasLine("Loaded scene Hall"));
}

TEST_F(SceneTest, ABackgroundLoadIsDoneAfterItsFrames) {
    for (int frames : {1, 2, 4}) {
        SCOPED_TRACE(fmt::format("{} frames", frames));
        // Each round needs a fresh world: the reset removes objects and scenes, and SetUp then
        // adds the scenes again.
        engine::resetRun();
        SetUp();
        world().loadSceneNow("Lobby");
        world().backgroundLoadFrames = frames;
        auto op = world().loadSceneAsync("Hall");
        // Checked before each step. With two frames the load is open after 0 and after 1, and done
        // only once the second step has run; until then the old scene stays whole.
        for (int i = 0; i < frames; ++i) {
            EXPECT_FALSE(op->isDone) << "after " << i << " frames";
            EXPECT_TRUE(exists("LobbyRoot"));
            EXPECT_FALSE(exists("HallRoot"));
            step();
        }
        EXPECT_TRUE(op->isDone);
        EXPECT_FALSE(op->failed);
        EXPECT_FLOAT_EQ(op->progress, 1.0f);
        EXPECT_EQ(rootNames(), std::vector<std::string>{"HallRoot"});
    }
}

TEST_F(SceneTest, AdditiveScenesLoadAndUnloadBesideTheOthers) {
    world().loadSceneNow("Lobby");
    world().loadScene("Side", LoadMode::Additive);
    step();
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"LobbyRoot", "SideRoot"}));
    EXPECT_TRUE(world().isSceneLoaded("Lobby"));
    EXPECT_TRUE(world().isSceneLoaded("Side"));
    EXPECT_EQ(world().activeScene(), "Lobby") << "an added scene does not become the active one";
    // Made while Side is loaded too, but it belongs to Lobby, the active scene, so unloading Side
    // must leave it.
    world().createObject("Made later"); // joins the active scene and outlives the added one

    // A load and an unload under way together: after the background frames Hall has been added,
    // Side is gone and Lobby is untouched.
    auto op = world().loadSceneAsync("Hall", LoadMode::Additive);
    world().unloadScene("Side");
    step(world().backgroundLoadFrames);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"LobbyRoot", "Made later", "HallRoot"}));
    EXPECT_FALSE(world().isSceneLoaded("Side"));
    EXPECT_FALSE(exists("SideChild"));

    hooks.clear();
    // Unloading a scene twice only logs a line; no object is destroyed by it, as the empty hook
    // list shows.
    world().unloadScene("Side");
    step();
    EXPECT_TRUE(log().hasLine("unloadScene: \"Side\" is not loaded"));
    EXPECT_TRUE(hooks.empty());

    world().loadScene("Side"); // a single load replaces the additive ones too
    step();
    EXPECT_EQ(rootNames(), std::vector<std::string>{"SideRoot"});
}

// A behaviour that asks for a load now from inside a frame, as a misled step would.
class LoadsNow : public Behaviour {
    // An empty scene name means that there is nothing to ask for, so the update then only writes
    // its line.
    ENGINE_BEHAVIOUR(LoadsNow)
    std::string scene;
    void update() override {
        // The exchange empties the name before the call, so the load is asked for once, however
        // often update runs.
        if (!scene.empty() && gameObject().world().loadSceneNow(std::exchange(scene, "")))
            hooks.push_back("loadSceneNow answered true");
        hooks.push_back(gameObject().name() + ":update goes on");
    }
};

TEST_F(SceneTest, LoadSceneNowInsideAFrameWarnsAndLoadsAtTheEndOfTheFrame) {
    world().loadSceneNow("Lobby");
    EXPECT_EQ(log().count("loadSceneNow"), 0u) << "between frames it loads at once, quietly";
    auto& caller = world().find("LobbyRoot")->addComponent<LoadsNow>();
    caller.scene = "Hall";
    hooks.clear();
    // The load at the end of this frame destroys the object that holds caller, so the reference
    // must not be used after this step.
    step(); // the caller goes with its scene
    EXPECT_TRUE(
        log().hasLine("loadSceneNow(\"Hall\") was called inside a frame (update phase); the scene loads "
                      "at the end of this frame instead. Fix: call loadScene or loadSceneAsync inside a "
                      "frame; loadSceneNow is for program start and tests"));
    // The call answers true although nothing is loaded yet, and the rest of update still runs on a
    // living object. Only then is the old scene destroyed and the new one built.
    EXPECT_EQ(hooks, (std::vector<std::string>{"loadSceneNow answered true", "LobbyRoot:update goes on",
                                               "LobbyRoot:onDestroy", "LobbyChild:onDestroy",
                                               "HallRoot:awake", "HallChild:awake"}));
    EXPECT_EQ(rootNames(), std::vector<std::string>{"HallRoot"});
}

TEST_F(SceneTest, AnUnknownSceneIsLoggedAndChangesNothing) {
    world().loadSceneNow("Lobby");
    // Only this form can answer at once. The other two log their line, and the background load
    // also reports through its operation.
    EXPECT_FALSE(world().loadSceneNow("Nowhere"));
    world().loadScene("Nowhere");
    auto op = world().loadSceneAsync("Nowhere");
    // Steps as many frames as a background load takes, so the operation has had its full time
    // before it is checked.
    step(world().backgroundLoadFrames);
    // One line for each of the three ways to ask.
    EXPECT_EQ(log().count("scene \"Nowhere\" is not part of the level"), 3u);
    EXPECT_TRUE(op->isDone) << "pollers must finish";
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"LobbyRoot"});
    EXPECT_EQ(world().activeScene(), "Lobby");
}

} // namespace
