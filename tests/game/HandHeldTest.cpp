// Hand-held interactions: steering the handlebars, press tweens, carried objects, self-righting
// objects and the first-person view step.
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/RigidBody.h"
#include "flow/gameController.h"
#include "game/StepLevel.h"
#include "player/FpLookAndSelect.h"
#include "player/pickUpScript.h"
#include "player/pressTween.h"
#include "player/rotateBackToOrigin.h"
#include "player/steering.h"

#include <glm/geometric.hpp>

using namespace engine;
using step_level::near;
using step_level::StepTest;

namespace {

class HandHeld : public StepTest {
protected:
    Object* bars = nullptr;
    void SetUp() override {
        StepTest::SetUp();
        bars = &object("Handlebars");
        bars->addComponent<Animator>();
        // A yaw of 30 is the starting rotation. The test later turns the bars to 75, so a reset
        // and a rotation left alone give clearly different results.
        bars->transform().setEulerAngles({0, 30, 0});
    }
    // The name is copied into the builder, which runs after steer() has returned.
    static std::function<void(Object&)> steer(std::string name) {
        return [name](Object& t) { t.addComponent<steering>().objectToSteer = name; };
    }
};

TEST_F(HandHeld, HandlebarsAdvanceOnceAfterTheLineEndsAndKeepTheirRotationOnAPhone) {
    for (bool vr : {true, false}) {
        SCOPED_TRACE(vr ? "headset" : "phone");
        resetRun();
        SetUp();
        // Set after the reset and before the timeline is built, so steering runs for the intended
        // device from its first frame.
        gameController::isVR = vr;
        timeline({{"Ride", steer("Handlebars")}, {"After", {}}, {"Later", {}}});
        play({{0, speaking(true)}}, 0.02);
        EXPECT_TRUE(bars->getComponent<Animator>()->getBool("steer"));
        // Plays the part of the animation by turning the bars while the line is spoken. The line
        // stops at 2 s, which is when After appears; the flag checked at 0.02 s has been cleared
        // by 3 s.
        play({{0.5,
               [this] {
                   bars->transform().setEulerAngles({0, 75, 0});
               }}, // steered by the animation
              {2, speaking(false)}},
             3);
        EXPECT_FALSE(bars->getComponent<Animator>()->getBool("steer")) << "a short pulse";
        EXPECT_TRUE(near(shownAt("After"), 2));
        EXPECT_EQ(shownAt("Later"), -1) << "once";
        EXPECT_TRUE(log().contains("steering end"));
        float yaw = bars->transform().eulerAngles().y;
        if (vr)
            EXPECT_NEAR(yaw, 30, 1e-3) << "reset to its rotation at the start";
        else
            EXPECT_NEAR(yaw, 75, 1e-3) << "a phone leaves the handlebars as they are";
    }
}

TEST_F(HandHeld, OtherSteeredObjectsWaitAndMissingOnesAreLogged) {
    object("Wheel");
    timeline({{"Wheel", steer("Wheel")}, {"Gone", steer("Nothing")}, {"After", {}}});
    play({}, 2);
    EXPECT_EQ(shownAt("Gone"), -1) << "only the handlebars end their step";
    // The wheel's step does not end by itself, so the test moves on by hand to reach the step
    // whose object does not exist.
    timeLineController::moveNext();
    play({}, 3);
    EXPECT_TRUE(log().contains("no object \"Nothing\" to steer"));
    object("Bell button").addComponent<pressTween>().objectToMove = "No bell";
    // Times given to play() are absolute, so this press at 3.1 s follows the run to 3 s above.
    play({{3.1, press()}}, 3.3);
    EXPECT_TRUE(log().contains("no object \"No bell\" to move"));
}

TEST_F(HandHeld, PressDuringATripIsIgnoredAndTheNextAfterItsReturnStartsAnother) {
    Object& button = object("Bell button", {0, 1, 0});
    Object& bell = object("Bell", {0, 0, 0});
    auto& tween = button.addComponent<pressTween>();
    tween.objectToMove = "Bell";
    tween.offs = 1;
    std::vector<double> returns;
    // Pointing and pressing share the time 0.2 s and are listed in that order, so that the press
    // finds the button under the pointer.
    play({{0.2, pointAt(&button)}, {0.2, press()}, {0.4, press()}}, 0.25);
    EXPECT_TRUE(tween.tween);
    // The height of 2 matches the button's y of 1 plus offs of 1; the bell's own y of 0 plus offs
    // would give 1.
    EXPECT_EQ(tween.endPos, glm::vec3(0, 2, 0));
    // Runs one frame at a time and compares the flag before and after: a change from true to false
    // marks the end of a trip. Going on to 8 s leaves time for an unwanted second trip to add
    // another entry.
    while (now() < 8) {
        bool before = tween.tween;
        play({}, now() + step_level::frame);
        if (before && !tween.tween) returns.push_back(now());
    }
    ASSERT_EQ(returns.size(), 1u) << "the press at 0.4 s was ignored";
    EXPECT_EQ(bell.transform().position(), glm::vec3(0, 0, 0)) << "back at its start";
    EXPECT_EQ(sounds->times("pop").size(), 1u);
    play({{8.1, press()}}, 8.2);
    EXPECT_TRUE(tween.tween) << "a new trip";
    EXPECT_EQ(sounds->times("pop").size(), 2u);
    // Switching the button off in the middle of a trip must put the bell back at its start and
    // clear the flag, or the bell would be left hanging on the way.
    button.setActive(false);
    EXPECT_EQ(bell.transform().position(), glm::vec3(0, 0, 0));
    EXPECT_FALSE(tween.tween);
}

TEST_F(HandHeld, ACarriedObjectNeverSinksBelowItsHome) {
    Object& cam = object("Camera", {0, 1.6f, 0});
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    Object& home = object("Tray", {0, 1, 2});
    // Starts far from the tray, so the first frame has to move it for the home check to pass.
    Object& cup = object("Cup", {5, 5, 5});
    auto& carry = cup.addComponent<pickUpScript>();
    carry.resetPos = &home;
    step();
    EXPECT_EQ(cup.transform().position(), glm::vec3(0, 1, 2)) << "placed at home";
    play({{0.1, pointAt(&cup)}, {0.1, press()}}, 0.2);
    EXPECT_TRUE(carry.pressed);
    // Distance from the camera at (0, 1.6, 0) to the tray at (0, 1, 2): 0.6 down and 2 forward
    // give about 2.09. The cup is held at three quarters of that, about 1.57 in front of the view.
    float d = std::sqrt(0.36f + 4);
    EXPECT_NEAR(cup.transform().position().z, 0.75f * d, 1e-3);
    EXPECT_NEAR(cup.transform().position().y, 1.6f, 1e-3) << "level in front of the view";
    // At 80 degrees down, a cup held 1.57 along the view would sit at a height of about 1.6 - 1.54
    // = 0.06, far below the tray's 1. The height is checked after each frame, so a brief dip would
    // be caught too.
    cam.transform().setEulerAngles({80, 0, 0}); // looking at the floor
    for (int i = 0; i < 30; ++i) {
        step();
        EXPECT_GE(cup.transform().position().y, 1 - 1e-5f);
    }
    cup.sendMessage("resetDrag");
    EXPECT_FALSE(carry.pressed);
    EXPECT_EQ(cup.transform().position(), glm::vec3(0, 1, 2));
}

TEST_F(HandHeld, SelfRightingTurnsAtMostSpeedDegreesPerSecond) {
    // After one second at 30 degrees per second, 90 leaves 60 and 170 leaves 140. The 10 is used
    // up early and must stop at 0 without overshooting, hence the max().
    for (float knocked : {10.0f, 90.0f, 170.0f}) {
        SCOPED_TRACE(knocked);
        resetRun();
        SetUp();
        Object& vase = object("Vase");
        vase.addComponent<RigidBody>();
        vase.addComponent<rotateBackToOrigin>().speed = 30;
        step();
        // Read before the knock, as the rotation the vase has to turn back to.
        glm::quat home = vase.transform().rotation();
        vase.getComponent<RigidBody>()->setRotation(
            glm::angleAxis(glm::radians(knocked), glm::vec3(1, 0, 0)));
        advance(1);
        EXPECT_NEAR(angleBetween(vase.transform().rotation(), home), std::max(knocked - 30, 0.0f), 0.6f);
    }
}

TEST_F(HandHeld, FirstPersonStepSwitchesToItsCamera) {
    Object& fp = object("First person");
    // Object and camera both start switched off, so the checks at the end can pass only if the
    // step turns on the two of them.
    fp.setActive(false);
    auto& cam = fp.addComponent<Camera>();
    cam.setEnabled(false);
    timeline({{"Look", [&cam](Object& t) {
                   t.addComponent<FpLookAndSelect>().firstpersonCamera = &cam;
                   World::Construction scope(engine::world());
                   engine::world().createObject("Overview", &t);
               }}});
    step(2);
    EXPECT_TRUE(fp.activeSelf());
    EXPECT_TRUE(cam.enabled());
    EXPECT_EQ(gameController::activeView.get(), &cam);
    // Child 0 is the "Overview" object made by the builder; it has to be off while the
    // first-person camera is the active view.
    EXPECT_FALSE(step_level::liveStep("Look")->child(0)->activeSelf());
}

} // namespace
