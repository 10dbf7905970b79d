// Player placement and movement: the published position, walking, placing and turning steps,
// teleport markers, touch look, fixed camera views and the small camera behaviours.
#include "engine/Camera.h"
#include "engine/VrInput.h"
#include "engine/ui/PanelAnimation.h"
#include "flow/gameController.h"
#include "game/StepLevel.h"
#include "phone/appManager.h"
#include "player/VR_Controller.h"
#include "player/VR_movePlayer.h"
#include "player/VR_viewHeight.h"
#include "player/cameraAlign.h"
#include "player/cameraController.h"
#include "player/fixedCameraView.h"
#include "player/mouseLook.h"
#include "player/playerController.h"
#include "player/playerMove.h"
#include "player/removeCameras.h"
#include "player/teleporter.h"

#include <cmath>
#include <glm/geometric.hpp>

using namespace engine;
using step_level::near;
using step_level::StepTest;

namespace {

// Counts the events it is subscribed to.
class Counter : public Behaviour {
    ENGINE_BEHAVIOUR(Counter)
public:
    int count = 0;
    // Takes no argument and reads nothing from the event, so the same counter serves both
    // OnVrRotate and TeleportReceiver::teleported.
    void heard() { ++count; }
};

// Fixture with a head camera at 1.6 and a player standing at z = -4. Tests measure against that
// start: distance walked is at().z + 4, and a move that must fail is expected to leave the player
// at (0, 0, -4).
class PlayerTest : public StepTest {
protected:
    Object* worldGroup = nullptr;
    Object* camera = nullptr;
    Object* player = nullptr;

    // The base SetUp() runs first because the objects below are made in its world. PlacementStep
    // also calls this again by hand after resetRun(), which renews worldGroup, camera and player
    // for the new world.
    void SetUp() override {
        StepTest::SetUp();
        World::Construction scope(world());
        worldGroup = &object("World Group");
        // This fixture adds no VR_Controller component, so the static that the turning code uses
        // is filled by hand.
        VR_Controller::transformer = &object("transformer");
        camera = &object("Head", {0, 1.6f, 0});
        camera->addComponent<Camera>();
        // Both statics name the same head object, so code that reads either one reaches the same
        // Camera.
        gameController::vrCam = camera;
        gameController::gameCamera = camera;
        player = &object("Player", {0, 0, -4});
        player->addComponent<playerController>();
    }
    // Reads the transform itself, not the published playerController::playerPosition, so a test
    // can tell a real move from a mere update of the static.
    glm::vec3 at() const { return player->transform().position(); }
    // Compares whole lines, so the expected text must match exactly, including the "walks to: " or
    // "moved to: " part.
    bool said(const std::string& channel, const std::string& line) {
        auto lines = transcript(channel);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// --- the player controller --------------------------------------------------------------------

TEST_F(PlayerTest, PositionIsPublishedFromCreationAndFollowsOnceStarted) {
    resetRun();
    // The stale value differs from where the new player is placed, so the check for (1, 0, 2)
    // passes only if creation itself overwrites it.
    playerController::playerPosition = {9, 9, 9}; // what an earlier play left
    Object& p = world().createObject("Player");
    p.transform().setPosition({1, 0, 2});
    auto& c = p.addComponent<playerController>();
    EXPECT_EQ(playerController::playerPosition, glm::vec3(1, 0, 2)) << "set when created";
    EXPECT_EQ(playerController::player.get(), &p);
    EXPECT_NE(c.agent.get(), nullptr) << "an agent is added";
    // Half a second passes before the move, so the following step still falls inside the first
    // second and the published value must lag behind the transform.
    advance(0.5f);
    p.transform().setPosition({3, 0, 3});
    step();
    EXPECT_EQ(playerController::playerPosition, glm::vec3(1, 0, 2))
        << "not refreshed before the first second";
    // 0.5 s and 0.6 s add up to 1.1 s, just past the one second after which the position is
    // followed.
    advance(0.6f);
    EXPECT_TRUE(c.started);
    EXPECT_EQ(playerController::playerPosition, glm::vec3(3, 0, 3));
}

TEST_F(PlayerTest, WalksToADestinationAndStopsWhereThePhoneStopsIt) {
    Object& desk = object("Desk", {0, 0, 6});
    // The destination below equals this location's position, which is why the transcript names
    // "Desk" and not the coordinates.
    gameController::mapLocations = {&desk};
    step();
    playerController::setDestination({0, 0, 6});
    EXPECT_TRUE(said("player", "walks to: Desk"));
    advance(1);
    // The walk starts at z = -4 and the desk is at z = 6, so the full way is 10. A value between 1
    // and 10 shows that the player has set off but not arrived, which leaves a walk for
    // stopPlayer() to interrupt.
    float walked = at().z + 4;
    EXPECT_GT(walked, 1);
    EXPECT_LT(walked, 10);
    playerController::stopPlayer(); // the phone opens an application
    EXPECT_EQ(playerController::destination, at());
    // The stop must last: the position is kept and compared again two seconds later, time in which
    // a walking agent would have moved on.
    glm::vec3 stood = at();
    advance(2);
    EXPECT_EQ(at(), stood) << "stopPlayer halts the agent";

    // No map location lies at this point, so the line falls back to the coordinates with one
    // decimal.
    playerController::setDestination({5, 0, 5});
    EXPECT_TRUE(said("player", "walks to: 5.0, 0.0, 5.0"));
    // The placement comes while the walk to (5, 0, 5) is still under way. Unless movePlayer() also
    // replaced the destination, the agent would carry the player off during the next second.
    playerController::movePlayer({-2, 0, 1});
    advance(1);
    EXPECT_EQ(at(), glm::vec3(-2, 0, 1)) << "a placement ends the walk";
    EXPECT_EQ(playerController::destination, glm::vec3(-2, 0, 1));
}

TEST_F(PlayerTest, PlayerCollisionSwitchesTheCapsule) {
    // The fixture's player has no capsule, so the test adds one before calling the static switch,
    // which has to find it on the player.
    auto& capsule = player->addComponent<CapsuleCollider>();
    playerController::isPlayerCollision(false);
    EXPECT_FALSE(capsule.enabled());
    playerController::isPlayerCollision(true);
    EXPECT_TRUE(capsule.enabled());
}

TEST_F(PlayerTest, PlacementStepGoesToTheNamedObjectOrTheMapLocation) {
    // One row per outcome: the name and location given to the step, where the player must end up,
    // and the text that reports it.
    struct Case {
        const char* name;
        int location;
        glm::vec3 expected;
        const char* line; // on "player", or the log's complaint
    };
    // The first row gives both a name and location 1 and ends at the named object, so the name
    // wins over the map. Locations count from zero, so 1 is "Door", and 2 is one past the end of
    // the two entries. "Nowhere" with location 0 leaves the player at the start: a name that is
    // not found does not fall back to "Reception".
    const Case cases[] = {
        {"Desk spot", 1, {2, 0, 3}, "moved to: Desk spot"},
        {"", 1, {-5, 0, 1}, "moved to: Door"},
        {"Nowhere", 0, {0, 0, -4}, "no object \"Nowhere\""},
        {"", 2, {0, 0, -4}, "map location 2 is not one of the 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row gets a new run and a new scene, so the player is back at (0, 0, -4) and a move
        // from the row before cannot pass for this one's result.
        resetRun();
        SetUp();
        object("Desk spot", {2, 0, 3});
        gameController::mapLocations = {&object("Reception", {1, 0, 1}), &object("Door", {-5, 0, 1})};
        timeline({{"Move", [&c](Object& t) {
                       auto& m = t.addComponent<playerMove>();
                       m.nameOfDestionationObject = c.name;
                       m.mapDestination = c.location;
                   }}});
        step(2);
        EXPECT_EQ(at(), c.expected);
        // said() needs the whole line, while log().contains() accepts a fragment, so the
        // complaints in the table can leave out the rest of the log line.
        EXPECT_TRUE(said("player", c.line) || log().contains(c.line));
    }
}

TEST_F(PlayerTest, VrMoveTurnsMovesTiltsLaterAndAddsUpPerRun) {
    Object& spot = object("Desk spot", {3, 0, 2}, worldGroup);
    // Desk and spot share x = 3, so the desk lies straight along +Z from the spot, the way the
    // head already looks. Facing it needs no turn of the world, and the spot keeps the coordinates
    // checked below.
    object("Desk", {3, 1, 8}, worldGroup);
    auto& rotated = object("Roy").addComponent<Counter>();
    // Subscribed before the step runs, so the first rotation is counted too.
    VR_movePlayer::OnVrRotate.subscribe(&rotated, &Counter::heard);
    auto& tl = timeline({{"Start", {}}, {"Go", [](Object& t) {
                                             auto& m = t.addComponent<VR_movePlayer>();
                                             m.newPosition = "Desk spot";
                                             m.lookAtObject = "Desk";
                                             m.heightOffset = 0.5f;
                                             m.targetVerticalMod = 10;
                                         }}});
    play({}, 0.2); // past the level start's replay of the steps up to the first
    timeLineController::moveNext();
    step(2);
    EXPECT_EQ(at(), glm::vec3(3, 0.5f, 2)) << "the spot's x and z, raised by the offset";
    EXPECT_EQ(rotated.count, 1);
    EXPECT_TRUE(said("player", "moved to: Desk spot"));
    // Degrees below the horizon: looking down makes forward().y negative, so a 10 degree tilt
    // gives forward().y of about -0.174 and a result of 10.
    auto pitch = [this] { return glm::degrees(std::asin(-camera->transform().forward().y)); };
    EXPECT_NEAR(pitch(), 0, 1e-3) << "the tilt comes 0.1 s later";
    advance(0.15f);
    EXPECT_NEAR(pitch(), 10, 1e-3);

    // The timeline replays the step on its template (inactive) after a jump.
    tl.timeLine[1]->getComponent<VR_movePlayer>()->movePlayer();
    // The second run adds to the first: the pitch goes from 10 to 20 and the height from 0.5 to
    // 1.0. The wait is needed again because the tilt is delayed on this run as well.
    advance(0.15f);
    EXPECT_NEAR(pitch(), 20, 1e-3) << "tilts add up";
    EXPECT_NEAR(at().y, 1.0f, 1e-5) << "heights add up";
    EXPECT_EQ(rotated.count, 2);
    (void)spot;
}

TEST_F(PlayerTest, ViewHeightRaisesThePlayer) {
    // The player starts at y = 0, so the expected height equals viewHeight itself.
    object("Rig").addComponent<VR_viewHeight>().viewHeight = 1.2f;
    step();
    EXPECT_NEAR(at().y, 1.2f, 1e-6);
}

// --- teleport markers -------------------------------------------------------------------------

class TeleportTest : public PlayerTest {
protected:
    // Index i is the point at x = 4 * i, so points 0, 1 and 2 stand at x = 0, 4 and 8, each at z =
    // 3.
    std::vector<Object*> points;
    Counter* teleports = nullptr;

    void SetUp() override {
        PlayerTest::SetUp();
        World::Construction scope(world());
        for (int i = 0; i < 3; ++i) {
            Object& p = object("Point " + std::to_string(i), {4.0f * static_cast<float>(i), 0, 3});
            p.setTag("teleporter");
            p.addComponent<BoxCollider>();
            p.addComponent<teleporter>();
            // The marker must be the point's first child, because offer() and markerShown() reach
            // it through child(0).
            object("Marker", {}, &p);
            points.push_back(&p);
        }
        teleports = &object("Listener").addComponent<Counter>();
        TeleportReceiver::teleported.subscribe(teleports, &Counter::heard);
    }
    // Sets the teleporter's flag and the marker's visibility together, so that a test starts with
    // the two in agreement.
    void offer(int i, bool on) {
        points[static_cast<std::size_t>(i)]->getComponent<teleporter>()->active = on;
        points[static_cast<std::size_t>(i)]->child(0)->setActive(on);
    }
    // Asks for visibility in the hierarchy, so a marker also counts as hidden when its parent
    // point is switched off.
    bool markerShown(int i) const {
        return points[static_cast<std::size_t>(i)]->child(0)->activeInHierarchy();
    }
    // The pointer on point i and a release in the next frame.
    std::function<void()> releaseOn(int i) {
        return [this, i] {
            // The target is set directly, since no pointer controller runs in this fixture to find
            // it.
            VR_Controller::hitObject = points[static_cast<std::size_t>(i)];
            world().input().setPrimary(true);
            world().input().setPrimary(false);
        };
    }
};

TEST_F(TeleportTest, TwoReleasesOnAMarkerWithinHalfASecondTeleportOnce) {
    for (int i = 0; i < 3; ++i) offer(i, true);
    // The releases are 0.3 s apart, so the second falls inside the half second and must not raise
    // the event again.
    play({{0.2, releaseOn(1)}, {0.5, releaseOn(1)}}, 0.8);
    EXPECT_EQ(teleports->count, 1);
    EXPECT_EQ(at(), glm::vec3(4, 0, 3)) << "the marker's x and z at the player's height";
    EXPECT_TRUE(said("player", "teleported: Point 1"));
}

TEST_F(TeleportTest, TheUsedMarkerStaysHiddenAndOffersReturnAfterASecond) {
    offer(0, true);
    offer(1, true);
    offer(2, false);
    // At 0.5 s, 0.4 s after the release, even the offered but unused marker 1 is hidden. The times
    // given to play() count from the start of the run, so the next call's 1.3 is 1.2 s after the
    // release.
    play({{0.1, releaseOn(0)}}, 0.5);
    EXPECT_EQ(teleports->count, 1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(markerShown(i)) << i;
    play({}, 1.3);
    EXPECT_FALSE(points[0]->activeSelf()) << "the point used is switched off";
    EXPECT_TRUE(markerShown(1));
    EXPECT_FALSE(markerShown(2)) << "not offered";
    play({{1.5, releaseOn(2)}}, 2);
    EXPECT_EQ(teleports->count, 1) << "a marker that is not offered takes no release";
    // Point 1 is usable again after its marker has returned, and this release makes the second
    // teleport.
    play({{2.1, releaseOn(1)}}, 2.5);
    EXPECT_EQ(teleports->count, 2);
    EXPECT_EQ(at(), glm::vec3(4, 0, 3));
}

TEST_F(TeleportTest, AGlidingPointGlidesThePlayerAndRaisesNothing) {
    offer(2, true);
    points[2]->getComponent<TeleportReceiver>()->glide = true;
    // 0.3 s after the release the player must be between its start at z = -4 and the point at z =
    // 3, which an instant jump would fail.
    play({{0.1, releaseOn(2)}}, 0.4);
    EXPECT_GT(at().z, -4.0f);
    EXPECT_LT(at().z, 3.0f) << "under way";
    play({}, 1);
    EXPECT_EQ(at(), glm::vec3(8, 0, 3));
    EXPECT_EQ(teleports->count, 0);
    EXPECT_TRUE(markerShown(2)) << "a glide hides no marker";
}

TEST_F(TeleportTest, AJumpWithAnObjectToFaceTurnsTheWorldFirst) {
    offer(2, true);
    Object& poster = object("Poster", {8, 1, 10}, worldGroup);
    points[2]->getComponent<TeleportReceiver>()->objectToFace = &poster;
    play({{0.1, releaseOn(2)}}, 0.3);
    // The bearing is measured from the point, where the player lands. From (8, 0, 3) to (8, 1, 10)
    // d is (0, 1, 7), and atan2(0, 7) is 0, straight along +Z; the height difference plays no
    // part.
    glm::vec3 d = poster.transform().position() - points[2]->transform().position();
    EXPECT_NEAR(std::atan2(d.x, d.z), 0, 1e-3) << "the poster lies ahead of the unturned head";
}

// --- touch look -------------------------------------------------------------------------------

TEST_F(PlayerTest, TouchLookTurnsByTheDragAndKeepsThePitchWithinItsLimits) {
    auto& look = camera->addComponent<mouseLook>();
    auto pitch = [this] { return glm::degrees(std::asin(-camera->transform().forward().y)); };
    // Puts the fingers down side by side, 100 px apart, moves them together by equal parts of the
    // distance, one part a frame, and lifts them.
    auto drag = [this](glm::vec2 by, int frames, int fingers = 1) {
        glm::vec2 at{500, 500};
        for (int f = 0; f < fingers; ++f) world().input().setTouch(f, at + glm::vec2(100.0f * f, 0));
        // A frame with the fingers at rest gives the look a starting point, so that touching down
        // is not itself taken for a drag.
        step();
        for (int i = 0; i < frames; ++i) {
            at += by / static_cast<float>(frames);
            for (int f = 0; f < fingers; ++f) world().input().setTouch(f, at + glm::vec2(100.0f * f, 0));
            step();
        }
        for (int f = 0; f < fingers; ++f) world().input().releaseTouch(f);
        step();
    };
    step();
    EXPECT_NEAR(pitch(), 12, 1e-3) << "at rest";
    drag({100, 0}, 10);
    // 100 px give 16.67, a sixth of a degree per pixel.
    EXPECT_NEAR(look.xRotCounter, 16.67f, 0.01f) << "100 px at 60 frames a second";
    drag({0, 100}, 10, 2);
    EXPECT_NEAR(look.xRotCounter, 16.67f, 0.01f) << "two fingers turn nothing";
    EXPECT_NEAR(pitch(), 12, 1e-3);
    // Far more travel than the range needs, so the end value shows the limit. Both limits, -33 and
    // 57, lie 45 degrees from the resting pitch of 12.
    drag({0, 2000}, 20);
    EXPECT_NEAR(pitch(), -33, 1e-3) << "dragging up lowers the pitch to -33 and no further";
    drag({0, -4000}, 20);
    EXPECT_NEAR(pitch(), 57, 1e-3);
    // At a sixth of a degree per pixel this adds 400 to the 16.67 already there. Without wrapping
    // the counter would stand near 417.
    drag({2400, 0}, 20);
    EXPECT_LT(std::abs(look.xRotCounter), 360.0f) << "the yaw wraps";
}

// --- fixed camera views -----------------------------------------------------------------------

TEST_F(PlayerTest, FixedViewWithEndOnClickIgnoresTheFirstSecondThenAdvancesHalfASecondAfterAPress) {
    Object& view = object("Desk cam");
    // The view's camera starts disabled, so finding it enabled later proves that the step switched
    // it on.
    view.addComponent<Camera>().setEnabled(false);
    gameController::cameraViewsList = {&view};
    Object* apps = nullptr;
    {
        World::Construction scope(world());
        apps = &object("Apps");
        auto& shell = apps->addComponent<appManager>();
        Object& home = object("Home", {}, apps);
        home.addComponent<Animator>();
        shell.phone = &home;
        Object& icon = object("Map icon", {}, &home);
        object("Badge", {}, &icon);
        shell.homeIcons = {&icon};
    }
    // "Later" is there to catch a double advance: if both late presses counted, it would be shown
    // as well.
    timeline({{"Look",
               [](Object& t) {
                   auto& v = t.addComponent<fixedCameraView>();
                   v.endOnClick = true;
               }},
              {"After", {}},
              {"Later", {}}});
    play({}, 0.1);
    EXPECT_TRUE(view.getComponent<Camera>()->enabled());
    EXPECT_EQ(gameController::activeView.get(), view.getComponent<Camera>());
    EXPECT_TRUE(said("player", "view: Desk cam"));
    EXPECT_FALSE(apps->child(0)->activeSelf()) << "the phone's panels are hidden";
    EXPECT_TRUE(appManager::phoneOnscreen);
    play({{0.5, press()}}, 1.5);
    EXPECT_EQ(shownAt("After"), -1) << "presses in the first second are ignored";
    // The press at 1.5 s starts the half second, so "After" appears at 2.0 s. The one at 1.7 s
    // neither restarts the delay, which would give 2.2 s, nor moves on to "Later".
    play({{1.5, press()}, {1.7, press()}}, 3);
    EXPECT_TRUE(near(shownAt("After"), 2.0));
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_EQ(gameController::activeView.get(), nullptr);
    EXPECT_TRUE(said("player", "view: Head"));
}

TEST_F(PlayerTest, FixedViewOutsideTheListChangesNoCamera) {
    // A known view is set first, so the check at the end can tell that the bad index left it
    // alone.
    gameController::activeView = camera->getComponent<Camera>();
    timeline(
        {{"Look", [](Object& t) { t.addComponent<fixedCameraView>().cameraViewID = 3; }}, {"After", {}}});
    play({}, 2);
    EXPECT_TRUE(log().contains("camera view 3 is not one of the 0 camera views"));
    EXPECT_EQ(gameController::activeView.get(), camera->getComponent<Camera>());
    EXPECT_EQ(shownAt("After"), -1) << "without endOnClick the step waits";
}

// --- cameras ----------------------------------------------------------------------------------

TEST_F(PlayerTest, FollowingCameraFacingPanelAndFallbackCamera) {
    Object& rig = object("Rig", {0, 0, 10});
    auto& follow = object("Follow", {0, 0, 0}).addComponent<cameraController>();
    follow.target = &rig;
    // At 60 frames a second the share is 6 / 60 = 0.1. One step therefore covers 1 of the 10 units
    // in z and 0.2 of the 2 units of height offset.
    follow.speed = 6; // a tenth of the way per frame
    follow.offset = {0, 2, 0};
    camera->setTag("MainCamera");
    Object& panel = object("Panel", {0, 1, 5});
    panel.addComponent<cameraAlign>();
    Object& fallback = object("Fallback camera");
    fallback.addComponent<removeCameras>();
    step();
    EXPECT_NEAR(follow.transform().position().z, 1, 1e-4);
    EXPECT_NEAR(follow.transform().position().y, 0.2f, 1e-4);
    glm::vec3 f = follow.transform().forward();
    EXPECT_GT(f.z, 0.9f) << "looks at the target";
    // The panel's forward axis points away from the camera, so the side to be seen is the opposite
    // one.
    glm::vec3 back = -panel.transform().forward(); // its face, after the half turn
    EXPECT_LT(back.z, -0.9f) << "faces the camera";
    EXPECT_FALSE(fallback.isDestroying()) << "one camera in use";
    // A handle, because it reads as null once the object is destroyed. The plain reference must
    // not be used after the last step.
    ObjectRef handle = &fallback;
    // The fallback had no Camera of its own until now. This one makes two in use with the head's.
    fallback.addComponent<Camera>();
    step();
    EXPECT_EQ(handle.get(), nullptr) << "a second camera in use: the fallback goes";
}

} // namespace
