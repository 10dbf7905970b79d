// World-state steps: visibility through the registry, object settings, collider switches,
// material swaps, moves, and the hide and destroy behaviours.
#include "StepLevel.h"
#include "common/Fixture.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "flow/gameController.h"
#include "timeline/colliderToggle.h"
#include "timeline/destroyObject.h"
#include "timeline/destroyParent.h"
#include "timeline/gObject.h"
#include "timeline/hideObject.h"
#include "timeline/hideParent.h"
#include "timeline/objectVisibility.h"
#include "timeline/positionObject.h"
#include "timeline/swapMaterial.h"

using namespace engine;
using step_level::liveStep;
using step_level::timeline;
using testing_support::EngineTest;

namespace {

// A step that shows or hides `name`.
std::function<void(Object&)> visibility(const std::string& name, bool show) {
    // Captured by value, so the decorator does not depend on how long the caller's string lives.
    return [=](Object& t) {
        auto& v = t.addComponent<objectVisibility>();
        v.objectName = name;
        v.isVisible = show;
    };
}

// A timeline whose step i is decorated by steps[i]; the timeline shows step 0 in the first frame.
void play(const std::vector<std::function<void(Object&)>>& steps) {
    // The names follow the index, which is how later tests can ask for the live copy of "Step 0".
    std::vector<std::string> names;
    for (std::size_t i = 0; i < steps.size(); ++i) names.push_back("Step " + std::to_string(i));
    timeline(names, [&](int i, Object& t) {
        // An empty function, written {} by the callers, leaves its step undecorated. Such steps
        // serve as somewhere to move on to.
        if (steps[i]) steps[i](t);
    });
}

// --- objectVisibility ------------------------------------------------------------------------

class VisibilityTest : public EngineTest {};

// World lookup passes over inactive objects, so once step 0 has hidden the door, step 2 can reach
// it only through gameController::invisibles. The plain step between them shows that the entry
// outlasts the step that made it.
TEST_F(VisibilityTest, HiddenObjectIsFoundAgainThroughTheRegistry) {
    world().createObject("Door");
    play({visibility("Door", false), {}, visibility("Door", true)});
    step();
    EXPECT_EQ(world().find("Door"), nullptr) << "the lookup no longer sees it";
    // The entry has to exist while the door is hidden, or no later step could show it by name.
    ASSERT_NE(objectVisibility::getInvisible("Door"), nullptr);
    timeLineController::moveNext();
    step();
    timeLineController::moveNext();
    step();
    ASSERT_NE(world().find("Door"), nullptr);
    EXPECT_TRUE(world().find("Door")->activeSelf());
    EXPECT_FALSE(log().hasLine("--- objectVisibility can't find Door"));
    // The level start's replay of step 0 and its live copy register it, and step 2 once more.
    EXPECT_EQ(gameController::invisibles.size(), 3u);
}

TEST_F(VisibilityTest, ShowingAnObjectShowsItsDirectChildrenOnly) {
    Object& door = world().createObject("Door");
    Object& handle = world().createObject("Handle", &door);
    Object& knob = world().createObject("Knob", &handle);
    Object& frame = world().createObject("Frame", &door);
    // activeSelf reports an object's own flag and not that of its ancestors, so each descendant is
    // switched off by itself to make the three results independent.
    for (Object* hiddenSeparately : {&knob, &handle, &frame}) hiddenSeparately->setActive(false);
    play({visibility("Door", true)});
    step();
    EXPECT_TRUE(door.activeSelf());
    EXPECT_TRUE(handle.activeSelf());
    EXPECT_TRUE(frame.activeSelf());
    EXPECT_FALSE(knob.activeSelf()) << "deeper descendants keep their own state";
}

TEST_F(VisibilityTest, UnknownNameIsLoggedAndChangesNothing) {
    world().createObject("Door");
    play({visibility("Ghost", false)});
    step();
    EXPECT_TRUE(log().hasLine("--- objectVisibility can't find Ghost"));
    // A failed lookup must not leave an empty entry behind in the registry.
    EXPECT_TRUE(gameController::invisibles.empty());
    EXPECT_NE(world().find("Door"), nullptr);
}

TEST_F(VisibilityTest, GetInvisibleTakesTheFirstLiveEntryOfThatName) {
    Object& first = world().createObject("Crate");
    Object& second = world().createObject("Crate");
    Object& gone = world().createObject("Box");
    // The list begins with an object about to be destroyed and holds one crate twice around
    // another of the same name, so the search has to pass a dead entry and then respect list
    // order.
    for (Object* o : {&gone, &first, &second, &first}) gameController::invisibles.emplace_back(o);
    // The frame that follows completes the destruction, after which the registry's reference to
    // the box no longer leads to an object.
    gone.destroy();
    step();
    struct Case {
        const char* name;
        Object* expected;
    } cases[] = {{"Crate", &first}, {"Box", nullptr}, {"crate", nullptr}, {"", nullptr}};
    // The dead "Box" entry gives null rather than a stale pointer, and "crate" does not match
    // "Crate".
    for (auto& c : cases) EXPECT_EQ(objectVisibility::getInvisible(c.name), c.expected) << c.name;
}

// --- gObject -----------------------------------------------------------------------------------

class ObjectSettingsTest : public EngineTest {
protected:
    // An object "Crate" with a child "Lid", created in one construction with its settings.
    Object& crate(bool isVisible) {
        // isVisible is assigned after addComponent, yet has to count when the object comes into
        // being. The scope holds the component's first action back until it closes on return, so
        // callers can check the visibility without running a frame.
        World::Construction scope(world());
        Object& o = world().createObject("Crate");
        world().createObject("Lid", &o);
        o.addComponent<gObject>().isVisible = isVisible;
        return o;
    }
};

TEST_F(ObjectSettingsTest, StartingVisibilityIsSetAtOnceAndRegisteredATenthOfASecondLater) {
    for (bool isVisible : {false, true}) {
        SCOPED_TRACE(isVisible);
        // A fresh run for each pass keeps the registry entry and the log line of the hidden crate
        // out of the visible crate's checks.
        engine::resetRun();
        Object& o = crate(isVisible);
        EXPECT_EQ(o.activeSelf(), isVisible) << "set when the object is created";
        // The two advances bracket the delay: 0.08 seconds is short of a tenth, and 0.08 + 0.05 =
        // 0.13 is past it.
        advance(0.08f);
        EXPECT_TRUE(gameController::invisibles.empty());
        advance(0.05f);
        ASSERT_EQ(gameController::invisibles.size(), 1u) << "registered even while hidden";
        EXPECT_EQ(gameController::invisibles[0].get(), &o);
        EXPECT_TRUE(log().hasLine(std::string("Added Crate to visibility list as ") +
                                  (isVisible ? "True" : "False")));
        EXPECT_EQ(o.activeSelf(), isVisible);
        EXPECT_EQ(o.child(0)->activeSelf(), isVisible) << "its direct children follow";
        advance(1);
        EXPECT_EQ(gameController::invisibles.size(), 1u) << "registered once";
    }
}

TEST_F(ObjectSettingsTest, HiddenAtStartALaterStepShowsItByName) {
    Object& o = crate(false);
    play({{}, visibility("Crate", true)});
    // This lets the delayed registration happen first. Without it the hidden crate would be
    // neither in the registry nor visible to the world lookup when step 1 asks for it.
    advance(0.2f);
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(o.activeInHierarchy());
    EXPECT_TRUE(o.child(0)->activeSelf());
}

TEST_F(ObjectSettingsTest, AnObjectOfTheSameNameInTheRegistryIsNotAddedAgain) {
    Object& earlier = world().createObject("Crate");
    // Put in before the new crate's delay has run out, so that the name is already taken when the
    // new crate comes to register.
    gameController::invisibles.emplace_back(&earlier);
    Object& o = crate(true);
    advance(0.2f);
    // The check goes by name and not by identity: the new crate is a different object, and still
    // the registry keeps just the earlier one.
    ASSERT_EQ(gameController::invisibles.size(), 1u);
    EXPECT_EQ(gameController::invisibles[0].get(), &earlier);
    EXPECT_FALSE(log().hasLine("Added Crate to visibility list as True"));
    EXPECT_TRUE(o.activeSelf());
}

TEST_F(ObjectSettingsTest, CollidersFollowIsCollidable) {
    // A crate with its own box and mesh colliders as the case says (a mesh collider it does not
    // have goes on its child "Lid" instead), a box on "Lid" and a box on the inactive "Hinge".
    struct Case {
        const char* what;
        bool box, mesh, allChildren, isVisible;
        bool boxOn, meshOn, lidOn, hingeOn; // expected, with isCollidable false
        bool logged;
    };
    // Without allChildren one collider is switched, the box if the crate has one and otherwise its
    // mesh: "box before mesh" ends with the box off and the mesh on. With allChildren the crate's
    // own colliders and those on "Lid" go off together. In the last row the crate has no collider
    // itself, and then even allChildren touches nothing and logs nothing.
    const Case cases[] = {
        {"box only", true, false, false, true, false, true, true, true, true},
        {"mesh only", false, true, false, true, true, false, true, true, true},
        {"box before mesh", true, true, false, true, false, true, true, true, true},
        {"all children", true, true, true, true, false, false, false, true, true},
        {"all children of a crate hidden at start", true, false, true, false, false, false, false, true,
         true},
        {"no collider of its own", false, false, true, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        // These are cleared on every pass, and box stays null in the rows that give the crate
        // none.
        BoxCollider *box = nullptr, *lidBox = nullptr, *hingeBox = nullptr;
        MeshCollider* mesh = nullptr;
        {
            // The inner block closes the scope before the checks. The settings are applied at that
            // point, so the expectations need no frame.
            World::Construction scope(world());
            Object& o = world().createObject("Crate");
            Object& lid = world().createObject("Lid", &o);
            Object& hinge = world().createObject("Hinge", &o);
            // Made inactive before the settings are applied, since that is what keeps its collider
            // out of the allChildren pass.
            hinge.setActive(false);
            lidBox = &lid.addComponent<BoxCollider>();
            hingeBox = &hinge.addComponent<BoxCollider>();
            if (c.box) box = &o.addComponent<BoxCollider>();
            // In rows without an own mesh this collider belongs to "Lid", so meshOn then describes
            // the child and agrees with lidOn.
            mesh = c.mesh ? &o.addComponent<MeshCollider>() : &lid.addComponent<MeshCollider>();
            auto& settings = o.addComponent<gObject>();
            settings.isCollidable = false;
            settings.allChildren = c.allChildren;
            settings.isVisible = c.isVisible;
        }
        // In rows without a box, boxOn is just a filler and is not compared.
        if (box) {
            EXPECT_EQ(box->enabled(), c.boxOn);
        }
        EXPECT_EQ(mesh->enabled(), c.meshOn);
        EXPECT_EQ(lidBox->enabled(), c.lidOn);
        EXPECT_EQ(hingeBox->enabled(), c.hingeOn) << "descendants hidden below the crate are left alone";
        EXPECT_EQ(log().hasLine("Colliders on Crate set to False"), c.logged);
    }
}

// --- colliderToggle ----------------------------------------------------------------------------

class ColliderToggleTest : public EngineTest {};

// The toggle acts when its step appears and, if restoreOnSceneEnd is set, again when the step is
// left. Each case therefore reads the colliders twice, once on either side of moveNext.
TEST_F(ColliderToggleTest, CollidersAreSwitchedWhileTheStepIsLiveAndReversedAfter) {
    struct Case {
        const char* what;
        bool allChildren, restore, meshOnly, startOn;
        bool liveOwn, liveChild, afterOwn, afterChild;
    };
    // Restoring sets the opposite of useCollisions and does not bring back a remembered state: in
    // the second row the collider starts off, is switched off, and comes back on. Without
    // allChildren the handle's box stays on throughout.
    const Case cases[] = {
        {"box, restored", false, true, false, true, false, true, true, true},
        {"restored to on although it was off", false, true, false, false, false, true, true, true},
        {"not restored", false, false, false, true, false, true, false, true},
        {"mesh when there is no box", false, true, true, true, false, true, true, true},
        {"all children", true, true, false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        Object& door = world().createObject("Door");
        Object& handle = world().createObject("Handle", &door);
        // The casts give both branches of the conditional one common type, which two unrelated
        // derived pointers would not have.
        Collider* own = c.meshOnly ? static_cast<Collider*>(&door.addComponent<MeshCollider>())
                                   : static_cast<Collider*>(&door.addComponent<BoxCollider>());
        auto& childBox = handle.addComponent<BoxCollider>();
        // Set before the timeline runs, so that the toggle meets this as the starting state.
        own->setEnabled(c.startOn);
        // The second, empty step gives moveNext somewhere to go. Leaving step 0 is what sets off
        // the reversal.
        play({[&](Object& t) {
                  auto& toggle = t.addComponent<colliderToggle>();
                  toggle.item = "Door";
                  toggle.useCollisions = false;
                  toggle.allChildren = c.allChildren;
                  toggle.restoreOnSceneEnd = c.restore;
              },
              {}});
        step();
        EXPECT_TRUE(log().hasLine("***Disable collision on Door"));
        EXPECT_EQ(own->enabled(), c.liveOwn);
        EXPECT_EQ(childBox.enabled(), c.liveChild);
        timeLineController::moveNext();
        step();
        EXPECT_EQ(own->enabled(), c.afterOwn);
        EXPECT_EQ(childBox.enabled(), c.afterChild);
    }
}

TEST_F(ColliderToggleTest, MissingObjectOrColliderIsLoggedAndChangesNothing) {
    world().createObject("Bare");
    // Two different failures in turn: no active object of that name, and an object that is there
    // but carries neither kind of collider.
    play({[](Object& t) { t.addComponent<colliderToggle>().item = "Ghost"; },
          [](Object& t) { t.addComponent<colliderToggle>().item = "Bare"; }});
    step();
    EXPECT_TRUE(log().hasLine("colliderToggle: no active object named \"Ghost\""));
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(log().hasLine("colliderToggle: Bare has no box or mesh collider"));
}

// --- swapMaterial ------------------------------------------------------------------------------

class SwapMaterialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The fixture shares ownership of the material, so its texture can still be read after
        // shutdown has taken the world's objects down.
        shared = std::make_shared<Material>();
        before = texture("wood");
        after = texture("paint");
        shared->setMainTexture(before);
        // Two objects drawn with the one material.
        for (const char* name : {"Wall", "Door"})
            world().createObject(name).addComponent<Skybox>().material = shared;
        // This only prepares the timeline. The swap happens in the first frame, so each test
        // begins with the old texture and calls step() to make the step live.
        play({[this](Object& t) {
                  auto& s = t.addComponent<swapMaterial>();
                  s.materialToswap = shared;
                  s.newTexture = after;
              },
              {}});
    }
    // Textures are compared by pointer, so two made with the same id would still count as
    // different. The id is merely a label.
    static TextureRef texture(const std::string& id) {
        auto t = std::make_shared<Texture>();
        t->id = id;
        return t;
    }
    TextureRef seenBy(const char* name) {
        // Reads the texture through the object rather than through shared, which would show if a
        // step had given one object a material of its own. The object must be active for find to
        // see it, and the world still running.
        return world().find(name)->getComponent<Skybox>()->material->mainTexture();
    }
    MaterialRef shared;
    TextureRef before, after;
};

TEST_F(SwapMaterialTest, EveryObjectSharingTheMaterialChangesAndTheSwapOutlivesTheStep) {
    step();
    EXPECT_EQ(seenBy("Wall"), after);
    EXPECT_EQ(seenBy("Door"), after);
    // The live copy remembers the texture it replaced. Restoring depends on this field.
    EXPECT_EQ(liveStep("Step 0")->getComponent<swapMaterial>()->orig, before);
    timeLineController::moveNext();
    step();
    // With the live copy gone, nothing is left that would react to the shutdown below.
    EXPECT_EQ(liveStep("Step 0"), nullptr);
    EXPECT_EQ(shared->mainTexture(), after);
    world().shutdown();
    EXPECT_EQ(shared->mainTexture(), after) << "only a step still live when the program quits puts it back";
}

TEST_F(SwapMaterialTest, QuittingWhileTheStepIsLivePutsTheOriginalBack) {
    step();
    // The same call as in the test above, but without a moveNext before it, so the component is
    // still there to restore its remembered texture.
    world().shutdown();
    EXPECT_EQ(shared->mainTexture(), before);
}

// --- positionObject, hide and destroy ----------------------------------------------------------

class MoveAndRemoveTest : public EngineTest {};

TEST_F(MoveAndRemoveTest, PositionObjectMovesTheNamedObjectInWorldSpace) {
    Object& room = world().createObject("Room");
    // The parent is moved off the origin, since otherwise world and local coordinates would agree
    // and the test could not tell them apart.
    room.transform().setPosition({10, 0, 0});
    Object& chair = world().createObject("Chair", &room);
    play({[](Object& t) {
              auto& p = t.addComponent<positionObject>();
              p.objectToPosition = "Chair";
              p.newPosition = {1, 2, 3};
          },
          [](Object& t) { t.addComponent<positionObject>().objectToPosition = "Ghost"; }});
    step();
    EXPECT_EQ(chair.transform().position(), glm::vec3(1, 2, 3));
    // The parent adds 10 on x, so a world x of 1 needs a local x of 1 - 10 = -9.
    EXPECT_EQ(chair.transform().localPosition(), glm::vec3(-9, 2, 3));
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(log().hasLine("positionObject: no active object named \"Ghost\""));
}

TEST_F(MoveAndRemoveTest, HideAndDestroyActOnTheirObjectOrItsParent) {
    struct Case {
        const char* what;
        std::function<void(Object&)> add;
        const char* message;
        bool parentActive, parentAlive, selfActive, selfAlive;
    };
    // Hiding the parent leaves the child's own flag on, hence selfActive stays true for
    // hideParent. Destroying the parent takes the child with it, so both are dead in the last row,
    // and the active flags of dead objects are fillers.
    const Case cases[] = {
        {"hideObject", [](Object& o) { o.addComponent<hideObject>(); }, "hide", true, true, false, true},
        {"hideParent", [](Object& o) { o.addComponent<hideParent>(); }, "hide", false, true, true, true},
        {"destroyObject", [](Object& o) { o.addComponent<destroyObject>(); }, "destroy", true, true, false,
         false},
        {"destroyParent", [](Object& o) { o.addComponent<destroyParent>(); }, "destroy", false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        Object& parent = world().createObject("Parent");
        Object& self = world().createObject("Self", &parent);
        c.add(self);
        // These references turn false once their object is destroyed. The plain C++ references
        // parent and self would give no such sign and must not be used after the frame.
        ObjectRef p = &parent, s = &self;
        // The message text picks the behaviour's method by name, so it has to match hide or
        // destroy exactly.
        self.sendMessage(c.message);
        // Destruction is complete only after a frame, so the references are tested after it.
        step();
        EXPECT_EQ(bool(p), c.parentAlive);
        EXPECT_EQ(bool(s), c.selfAlive);
        if (p) {
            EXPECT_EQ(p->activeSelf(), c.parentActive);
        }
        if (s) {
            EXPECT_EQ(s->activeSelf(), c.selfActive);
        }
    }
}

TEST_F(MoveAndRemoveTest, ParentBehavioursOnARootDoNothing) {
    Object& root = world().createObject("Root");
    root.addComponent<hideParent>().hide();
    // Called directly and not by message. With no parent to act on, the behaviour must not fall
    // back to its own object.
    root.addComponent<destroyParent>().destroy();
    step();
    EXPECT_TRUE(root.activeSelf());
    EXPECT_FALSE(root.isDestroying());
}

} // namespace
