// Scene-object utilities: named children, button indices, cameras, the pointer over the HUD,
// scales and the VR relocations.
#include "hud/tools.h"

#include "common/Fixture.h"
#include "engine/Camera.h"
#include "flow/gameController.h"
#include "game/HudLevel.h"
#include "player/VR_Controller.h"
#include "player/playerController.h"

#include <cmath>

using namespace engine;
using testing_support::EngineTest;

namespace {

// These cases build a small scene in the fixture's world, call one tools function and compare the
// object, index or flag it gives back, so the order in which objects are created is part of the
// expectation. Where pointer input is involved, a frame has to run before the question is asked.
// The relocation cases need more around them, a HUD, a player, a pointer and a headset camera, and
// get these from a second fixture whose SetUp builds them in one go.
class ToolsTest : public EngineTest {};

TEST_F(ToolsTest, GetChildSearchesActiveObjectsDepthFirstStartingWithItself) {
    Object& root = world().createObject("box");
    Object& a = world().createObject("a", &root);
    Object& hidden = world().createObject("target", &a);
    hidden.setActive(false);
    Object& b = world().createObject("b", &root);
    // The inner call runs first, giving the path box/a/c/target at depth three. The match under b
    // lies at depth two, so a breadth-first search would return that one instead.
    Object& deep = world().createObject("target", &world().createObject("c", &a));
    world().createObject("target", &b);
    EXPECT_EQ(tools::getChild(&root, "box"), &root);
    EXPECT_EQ(tools::getChild(&root, "target"), &deep); // a's inactive child is skipped, a's subtree before b
    // Names are compared with case. A miss gives null and logs the name that was asked for.
    EXPECT_EQ(tools::getChild(&root, "Target"), nullptr);
    EXPECT_TRUE(log().hasLine("getChild can't find Target"));
}

TEST_F(ToolsTest, GetChildWithOnlyAnInactiveMatchFindsNothingAndLogs) {
    Object& root = world().createObject("Panel");
    world().createObject("box", &root).setActive(false);
    EXPECT_EQ(tools::getChild(&root, "box"), nullptr);
    EXPECT_TRUE(log().hasLine("getChild can't find box"));
    EXPECT_EQ(tools::getChild(nullptr, "box"), nullptr);
}

TEST_F(ToolsTest, GetButtonIdGivesTheFirstMatchAndZeroForNone) {
    std::vector<Ref<ui::Button>> buttons;
    // "Prices" stands at 1 and at 3, so the expected 1 shows that the first match wins.
    for (const char* n : {"Home", "Prices", "Contact", "Prices"})
        buttons.emplace_back(&world().createObject(n).addComponent<ui::Button>());
    EXPECT_EQ(tools::getButtonId(buttons, "Prices"), 1);
    EXPECT_EQ(tools::getButtonId(buttons, "Contact"), 2);
    EXPECT_EQ(tools::getButtonId(buttons, "Home"), 0);
    // Zero is also the index of "Home", so the result alone does not tell a caller whether the
    // name was found.
    EXPECT_EQ(tools::getButtonId(buttons, "Missing"), 0);
    EXPECT_EQ(tools::getButtonId(std::vector<ObjectRef>{}, "Home"), 0);
}

TEST_F(ToolsTest, IsPointerOverUIObjectLooksOnlyAtTheTopMostHit) {
    // The screen's centre is (400, 300), which the lambda below adds to turn an anchored offset
    // into pixels: (-50, 0) becomes (350, 300).
    world().screen = {800, 600};
    ui::createEventSystem(world());
    Object& canvas = world().createObject("Canvas");
    canvas.addComponent<ui::Canvas>();
    Object& tagged = hud_level::element(world(), &canvas, "Tagged", {0, 0}, {200, 200});
    tagged.addComponent<ui::Image>();
    tagged.setTag("UI");
    // Created after "Tagged" under the same canvas, so it lies above it where the two overlap.
    Object& cover = hud_level::element(world(), &canvas, "Cover", {50, 0}, {50, 50});
    cover.addComponent<ui::Image>();
    auto over = [&](glm::vec2 anchored) {
        world().input().setPointer(anchored + glm::vec2(400, 300));
        step();
        return tools::isPointerOverUIObject();
    };
    EXPECT_TRUE(over({-50, 0}));
    EXPECT_FALSE(over({50, 0})); // the untagged cover is on top
    // Pixel (700, 300) is on the screen but beyond both images, and no hit counts as false.
    EXPECT_FALSE(over({300, 0}));
}

TEST_F(ToolsTest, ResetRectScaleSetsScaleOne) {
    Object& o = world().createObject("Item");
    o.transform().setLocalScale({0.5f, 2, 3});
    tools::resetRectScale(&o);
    EXPECT_EQ(o.transform().localScale(), glm::vec3(1));
    tools::resetRectScale(nullptr);
}

TEST_F(ToolsTest, GetCurrentCameraTakesTheFirstEnabledCamera) {
    EXPECT_EQ(tools::getCurrentCamera(), nullptr);
    // Both unusable kinds come before the expected camera: a disabled component here, then an
    // enabled one on an inactive object.
    auto& off = world().createObject("Off").addComponent<Camera>();
    off.setEnabled(false);
    Object& inactive = world().createObject("Inactive");
    inactive.addComponent<Camera>();
    inactive.setActive(false);
    auto& on = world().createObject("On").addComponent<Camera>();
    auto& later = world().createObject("Later").addComponent<Camera>();
    EXPECT_EQ(tools::getCurrentCamera(), &on);
    // Disabling the camera just returned moves the answer on to the next one, so the result has to
    // be looked up afresh.
    on.setEnabled(false);
    EXPECT_EQ(tools::getCurrentCamera(), &later);
}

class RelocationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Construction scope(world());
        hud = hud_level::build(world());
        worldGroup = &world().createObject("World Group");
        spot = &world().createObject("Spot", worldGroup);
        spot->transform().setPosition({4, 0.5f, 2});
        target = &world().createObject("Desk", worldGroup);
        // The offset from the spot is (0, 6) in x and z, so the heading starts at 0 degrees.
        target->transform().setPosition({4, 1, 7}); // straight along +Z from the spot
        Object& pc = world().createObject("Pointer");
        Object& helper = world().createObject("transformer");
        pc.addComponent<VR_Controller>().helper = &helper;
        camera = &world().createObject("VR Camera");
        gameController::vrCam = camera;
        Object& player = world().createObject("Player");
        // The height 1.7 differs from the spot's 0.5, which lets the mover test tell whose height
        // was kept.
        player.transform().setPosition({0, 1.7f, 0});
        player.addComponent<playerController>();
    }
    // With x given first, atan2 measures from +Z towards +X: an offset of (6, 0) in x and z gives
    // 90 degrees. Height plays no part.
    float headingToTarget() const {
        glm::vec3 d = target->transform().position() - spot->transform().position();
        return glm::degrees(std::atan2(d.x, d.z));
    }
    hud_level::Hud hud;
    Object* worldGroup = nullptr;
    Object* spot = nullptr;
    Object* target = nullptr;
    Object* camera = nullptr;
};

TEST_F(RelocationTest, VrRotatePutsTheTargetStraightAheadOfTheHeadset) {
    // The scene is not put back between passes, so each turn starts from the rotation the last one
    // left and must still end at the absolute heading.
    for (float heading : {0.0f, 30.0f, -120.0f, 179.0f}) {
        camera->transform().setEulerAngles({10, heading, 0}); // a tilted head still has a heading
        tools::vrRotate(spot, target);
        // The remainder folds full turns away, so a difference of 359.9995 counts as -0.0005.
        EXPECT_NEAR(std::remainder(headingToTarget() - heading, 360.0f), 0, 1e-3) << heading;
        EXPECT_NEAR(spot->transform().position().x, 4, 1e-4); // the world turns about the spot
        EXPECT_NEAR(spot->transform().position().z, 2, 1e-4);
    }
    EXPECT_TRUE(uiController::UIopen); // each call blinks
    EXPECT_TRUE(hud.fader->activeInHierarchy());
}

TEST_F(RelocationTest, VrRotateWithoutAWorldGroupTurnsNothing) {
    // The group is looked up by name, so renaming it is enough to make the lookup fail while spot
    // and target stay valid.
    worldGroup->setName("Level");
    glm::vec3 before = target->transform().position();
    tools::vrRotate(spot, target);
    EXPECT_EQ(target->transform().position(), before);
    EXPECT_TRUE(log().contains("vrRotate"));
}

TEST_F(RelocationTest, VrMoverKeepsThePlayersHeightAndRecordsTheSpot) {
    tools::vrMover(spot, target);
    // x and z come from the spot and y from the player, whereas the recorded destination keeps the
    // spot's own y.
    EXPECT_EQ(playerController::player->transform().position(), glm::vec3(4, 1.7f, 2));
    EXPECT_EQ(playerController::destination, glm::vec3(4, 0.5f, 2));
    EXPECT_TRUE(uiController::UIopen);
    advance(0.6f);
    EXPECT_FALSE(uiController::UIopen);
}

} // namespace
