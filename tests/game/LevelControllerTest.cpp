// The level controller: headset or Mobile Mode, the cameras, teleport points, play time, map
// destinations and the sky.
#include "common/Fixture.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "flow/endGame.h"
#include "flow/gameController.h"
#include "phone/appManager.h"
#include "player/teleporter.h"
#include "results/dataControl.h"

using namespace engine;
using engine::ui::Canvas;
using engine::ui::EventSystem;
using testing_support::EngineTest;

namespace {

// Builds small levels around a gameController. Most of what the controller sets up is static, so
// the tests read it from the class and use Level for the objects it should have picked or changed.
class LevelControllerTest : public EngineTest {
protected:
    struct Level {
        Object* headsetCamera;
        Object* mainCamera;
        Canvas* hud;
        Object* oldEvents;
        gameController* controller;
    };
    // A level with a headset camera, a phone camera tagged "MainCamera" (built after the
    // controller, as a level file may list it) and a HUD canvas.
    Level level(bool useVr) {
        // The controller's hooks wait until this scope closes on return. That lets useVr and the
        // cameras be set after addComponent, and lets the phone camera be created after the
        // controller that has to find it.
        World::Construction scope(world());
        Level l{};
        l.oldEvents = &world().createObject("EventSystem");
        l.oldEvents->addComponent<EventSystem>();
        l.headsetCamera = &camera("Headset camera", "Untagged");
        Object& ui = world().createObject("HUD");
        l.hud = &ui.addComponent<Canvas>();
        auto& gc = world().createObject("GameController").addComponent<gameController>();
        l.controller = &gc;
        gc.useVr = useVr;
        gc.vrCamera = l.headsetCamera;
        gc.gameUI = &ui;
        // Found by its tag, since no field of the controller points to it.
        l.mainCamera = &camera("Phone camera", "MainCamera");
        return l;
    }
    // Adds a reticle and then an arrow as children. Their names start with the camera's name, so a
    // test can tell from the arrow which camera was chosen.
    Object& camera(const std::string& name, const std::string& tag) {
        Object& cam = world().createObject(name);
        cam.setTag(tag);
        cam.addComponent<Camera>();
        world().createObject(name + " reticle", &cam);
        world().createObject(name + " arrow", &cam);
        return cam;
    }
};

// The first checks run before any frame, so the choice of camera has to be complete as soon as the
// construction closes. The controller's own vrCamera is replaced as well: it was set to the
// headset camera and now holds the phone camera.
TEST_F(LevelControllerTest, MobileModeTakesTheMainCameraAndRendersTheHudWithIt) {
    Level l = level(false);
    EXPECT_FALSE(gameController::isVR);
    EXPECT_EQ(gameController::gameCamera.get(), l.mainCamera);
    EXPECT_EQ(gameController::vrCam.get(), l.mainCamera);
    EXPECT_EQ(l.controller->vrCamera.get(), l.mainCamera);
    EXPECT_EQ(gameController::targetArrow->name(), "Phone camera arrow");
    EXPECT_EQ(l.hud->worldCamera.get(), l.mainCamera->getComponent<Camera>());
    EXPECT_TRUE(log().hasLine("Mobile Mode ENABLED"));

    // The old event system goes; a new one with touch and mouse input takes its place.
    EXPECT_TRUE(l.oldEvents->isDestroying());
    // The old event system is marked for destruction but still exists. After this frame a search
    // by name must find just the new one.
    step();
    auto systems = world().findAllNamed("EventSystem");
    // Stops the test unless exactly one is found, since systems[0] is used below.
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_NE(systems[0]->getComponent<ui::TouchMouseInput>(), nullptr);
    EXPECT_EQ(EventSystem::current(), systems[0]->getComponent<EventSystem>());
    EXPECT_FALSE(gameController::targetArrow->activeSelf()) << "hidden at start";
}

// The counterpart of Mobile Mode: the authored camera is kept, the canvas gets no camera and the
// old event system stays.
TEST_F(LevelControllerTest, HeadsetUsesTheAuthoredCameraAndLeavesTheRestAlone) {
    Level l = level(true);
    EXPECT_TRUE(gameController::isVR);
    EXPECT_EQ(gameController::gameCamera.get(), l.headsetCamera);
    EXPECT_EQ(gameController::vrCam.get(), l.headsetCamera);
    EXPECT_EQ(gameController::targetArrow->name(), "Headset camera arrow");
    EXPECT_FALSE(l.hud->worldCamera);
    EXPECT_FALSE(l.oldEvents->isDestroying());
    EXPECT_FALSE(log().contains("Mobile Mode"));
}

TEST_F(LevelControllerTest, FirstControllerKeepsTheInstanceAndListsStartEmpty) {
    // Stands for entries left in the static lists by an earlier level; creating a controller has
    // to empty them.
    gameController::mapLocations.emplace_back(&world().createObject("old destination"));
    gameController::cameraViewsList.emplace_back(&world().createObject("old view"));
    level(true);
    gameController* first = gameController::instance.get();
    EXPECT_TRUE(gameController::mapLocations.empty());
    EXPECT_TRUE(gameController::cameraViewsList.empty());
    // Created outside a construction scope, when an instance already exists, so it must not take
    // over.
    world().createObject("Second").addComponent<gameController>().useVr = true;
    EXPECT_EQ(gameController::instance.get(), first);
}

// All points start with the number 7, switched on and with a visible marker, so each check below
// proves a change. The three must come out as 0, 1 and 2 in the order in which the tag search
// lists them.
TEST_F(LevelControllerTest, TeleportPointsAreNumberedInListOrderAndWithdrawn) {
    std::vector<teleporter*> points;
    for (const char* name : {"Lobby point", "Desk point", "Door point"}) {
        Object& p = world().createObject(name);
        p.setTag("teleporter");
        auto& t = p.addComponent<teleporter>();
        t.teleporterID = 7;
        t.active = true;
        world().createObject("marker", &p);
        points.push_back(&t);
    }
    level(true);
    step();
    auto tagged = world().findAllWithTag("teleporter");
    ASSERT_EQ(tagged.size(), 3u);
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        auto* t = tagged[i]->getComponent<teleporter>();
        EXPECT_EQ(t->teleporterID, static_cast<int>(i));
        EXPECT_FALSE(t->active);
        EXPECT_FALSE(tagged[i]->child(0)->activeSelf());
    }
}

// The duration of 42 stands for an old record and must be replaced by 0. Counting then runs until
// an endGame component appears.
TEST_F(LevelControllerTest, PlayTimeCountsWholeSecondsUntilEndGame) {
    dataControl::saveData = Save{};
    dataControl::saveData->duration = 42;
    level(true);
    step();
    ASSERT_TRUE(dataControl::saveData);
    EXPECT_EQ(dataControl::saveData->duration, 0) << "a new record";
    // One frame has already passed in step(), so a sixtieth of a second is taken off to reach 10.5
    // s in total. Ending midway between two whole seconds keeps frame rounding from tipping the
    // count to 9 or 11.
    advance(10.5f - 1.0f / 60.0f); // the level started in the first frame
    world().createObject("End").addComponent<endGame>();
    step();
    EXPECT_EQ(dataControl::saveData->duration, 10);
    advance(5);
    EXPECT_EQ(dataControl::saveData->duration, 10) << "counting stopped";
    EXPECT_FALSE(log().contains("dataControl.saveResults")) << "nothing stored for an offline guest";
}

// The extra 0.05 s puts the end safely past the third second, so small errors in the summed frame
// times don't matter.
TEST_F(LevelControllerTest, WithoutEndGameTheCountRunsOn) {
    level(true);
    advance(3.05f);
    EXPECT_EQ(dataControl::saveData->duration, 3);
}

// Removal takes no argument and drops the last entry: with Shop and Office added, the first call
// leaves Shop and the second leaves nothing. A third call on the empty list must log a message and
// change nothing.
TEST_F(LevelControllerTest, MapDestinationsAreAddedAndRemovedFromTheEnd) {
    level(true);
    Object& a = world().createObject("Shop");
    Object& b = world().createObject("Office");
    gameController::addLocation(&a);
    gameController::addLocation(&b);
    ASSERT_EQ(gameController::mapLocations.size(), 2u);
    EXPECT_EQ(gameController::mapLocations[1].get(), &b);
    gameController::removeLocation();
    ASSERT_EQ(gameController::mapLocations.size(), 1u);
    EXPECT_EQ(gameController::mapLocations[0].get(), &a);
    gameController::removeLocation();
    gameController::removeLocation(); // nothing left: logged, no harm
    EXPECT_TRUE(gameController::mapLocations.empty());
    EXPECT_TRUE(log().contains("there is no map destination to remove"));
}

// The camera is posed before the controller exists, because the controller records the position
// and rotation it finds at creation.
TEST_F(LevelControllerTest, MapCameraRestsAtItsAuthoredPose) {
    Object& map = world().createObject("Map camera");
    map.addComponent<Camera>().orthographic = true;
    map.transform().setPosition({0, 40, 0});
    map.transform().setEulerAngles({90, 0, 0});
    {
        World::Construction scope(world());
        auto& gc = world().createObject("GameController").addComponent<gameController>();
        gc.useVr = true;
        gc.mapViewCamera = &map;
    }
    EXPECT_EQ(gameController::mapCamera.get(), &map);
    EXPECT_EQ(gameController::mapCameraOrigin, glm::vec3(0, 40, 0));
    // The dot product of two equal unit quaternions is 1. The tolerance allows for rounding in the
    // conversion from Euler angles.
    EXPECT_NEAR(glm::dot(gameController::mapCameraRotation, map.transform().rotation()), 1, 1e-5f);
}

// The value is set again each frame and doesn't add up: after one frame it is 5, and a change to
// 90 from outside is back at 5 one frame later.
TEST_F(LevelControllerTest, SkyRotationIsHeldAtFive) {
    auto sky = std::make_shared<Material>();
    // The world and the test share this material, so the test can read what the controller writes.
    // It is set before the level is built.
    world().skyMaterial = sky;
    level(true);
    step();
    EXPECT_EQ(sky->getFloat("_Rotation"), 5);
    sky->setFloat("_Rotation", 90);
    step();
    EXPECT_EQ(sky->getFloat("_Rotation"), 5);
}

} // namespace
