// Advance triggers that end a step by time, speech or a press: the scene-change trigger, the
// click on a named object, the tap on the quad and the timed wait.
#include "engine/Outline.h"
#include "engine/Physics.h"
#include "game/StepLevel.h"
#include "hud/uiController.h"
#include "timeline/changeScene.h"
#include "timeline/clickForNext.h"
#include "timeline/clickOnQuad.h"
#include "timeline/hangonForSeconds.h"

using namespace engine;
using step_level::Cue;
using step_level::near;
using step_level::StepTest;

namespace {

// --- changeScene ------------------------------------------------------------------------------

struct SceneChangeCase {
    // Printed when a check fails, because the generated test names carry only the case's index.
    const char* what;
    // How the flags combine: clickToEnd with a delayTime ends at whichever comes first, while
    // waitForSpeech with mustHaveClicked needs silence and then a press.
    bool waitForSpeech, clickToEnd, mustHaveClicked, onlyOnTriggerHover;
    float delayTime;
    std::vector<std::pair<double, int>> cues; // time, what: 0 press, 1 speech on, 2 speech off, 3 hover on
    double movesAt;                           // -1: never (within 8 s)
};

// Runs the one test body below once per case, on the ordinary step level.
class SceneChange : public StepTest, public ::testing::WithParamInterface<SceneChangeCase> {};

TEST_P(SceneChange, EndsTheStepWhenItsRuleSays) {
    const auto& c = GetParam();
    timeline({{"A",
               [&](Object& t) {
                   auto& s = t.addComponent<changeScene>();
                   s.waitForSpeech = c.waitForSpeech;
                   s.clickToEnd = c.clickToEnd;
                   s.mustHaveClicked = c.mustHaveClicked;
                   s.onlyOnTriggerHover = c.onlyOnTriggerHover;
                   s.delayTime = c.delayTime;
               }},
              {"B", {}},
              {"C", {}}});
    std::vector<Cue> cues;
    // Turns the case's plain numbers into cues; a number other than 0, 1 or 2 becomes the hover
    // cue.
    for (auto [at, what] : c.cues)
        cues.push_back({at, what == 0   ? press()
                            : what == 1 ? speaking(true)
                            : what == 2 ? speaking(false)
                                        : std::function<void()>([] { VR_Controller::teleport = true; })});
    // Eight seconds reach past the latest expected move at 5 s, so a step that should never end
    // has had its chance.
    play(cues, 8);
    EXPECT_TRUE(near(shownAt("B"), c.movesAt)) << c.what;
    // Extra presses, such as the one at 3.5 s in the speech and click case, must not show B again
    // or move on to C.
    EXPECT_LE(shown("B").size(), 1u) << c.what;
    EXPECT_EQ(shownAt("C"), -1) << c.what << ": one move only";
}

// The longest case, traced: speech runs from 0 to 2 s, so the press at 1 s is ignored. The press
// at 3 s is the first that counts and moves the step at 4 s. The press at 3.5 s neither restarts
// that second nor adds a move. In the delay only case a press at 1 s has no effect, as clickToEnd
// is off.
INSTANTIATE_TEST_SUITE_P(
    Rules, SceneChange,
    ::testing::Values(
        SceneChangeCase{
            "click or 5 s: a press at 2 s ends at once", false, true, false, false, 5, {{2, 0}}, 2},
        SceneChangeCase{"click or 5 s: without a press at 5 s", false, true, false, false, 5, {}, 5},
        SceneChangeCase{"nothing set: 0.2 s after the start", false, false, false, false, 0, {}, 0.2},
        SceneChangeCase{"delay only", false, false, false, false, 3, {{1, 0}}, 3},
        SceneChangeCase{"click only: never without a press", false, true, false, false, 0, {}, -1},
        SceneChangeCase{
            "speech: the first frame without it", true, false, false, false, 0, {{0, 1}, {2.5, 2}}, 2.5},
        SceneChangeCase{"speech and click: presses during speech ignored, 1 s after the first press after it",
                        true,
                        false,
                        true,
                        false,
                        0,
                        {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {3.5, 0}},
                        4},
        SceneChangeCase{"hover and click: a press before hovering is ignored",
                        false,
                        true,
                        false,
                        true,
                        0,
                        {{1, 0}, {2, 3}, {3, 0}},
                        3}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(StepTest, SceneChangeJumpsToTheNamedStep) {
    timeline({{"A", [](Object& t) { t.addComponent<changeScene>().sceneNameToJumpTo = "C"; }},
              {"B", {}},
              {"C", {}}});
    play({}, 1);
    EXPECT_EQ(shownAt("B"), -1);
    // With no rule set the jump comes after the same 0.2 s as an ordinary move, and B is passed
    // over.
    EXPECT_TRUE(near(shownAt("C"), 0.2));
}

TEST_F(StepTest, SceneChangeEndedByAPressDropsItsTimedEnd) {
    // A press at 1 s jumps to B; had A's end at 5 s survived its removal, B would be shown again.
    timeline({{"A",
               [](Object& t) {
                   auto& s = t.addComponent<changeScene>();
                   s.clickToEnd = true;
                   s.delayTime = 5;
                   s.sceneNameToJumpTo = "B";
               }},
              {"B", [](Object& t) { t.addComponent<changeScene>().delayTime = 5; }},
              {"C", {}}});
    // B is shown at 1 s and has its own delay of 5 s, so C follows at 6 s. The run of 7 s covers
    // both that move and the moment at 5 s when A's end would have fired.
    play({{1, press()}}, 7);
    EXPECT_TRUE(near(shownAt("B"), 1));
    EXPECT_EQ(shown("B").size(), 1u) << "the removed A's end at 5 s did not run";
    EXPECT_TRUE(near(shownAt("C"), 6));
}

// --- clickForNext -----------------------------------------------------------------------------

class ClickForNext : public StepTest {
protected:
    Object* door = nullptr;
    clickForNext* trigger = nullptr;
    // Counts the OnButtonClick announcements, which are separate from pops and moves.
    int clicks = 0;

    // Builds the door and a three-step timeline whose first step waits for a click on `target`.
    // The name may belong to no object, which tests the case where nothing is found.
    void level(const std::function<void(clickForNext&)>& set, const std::string& target = "Door") {
        {
            World::Construction scope(world());
            door = &object("Door");
            // The tag and the outline are what an accepted click later takes away, so the door
            // starts with both.
            door->setTag("highlightable");
            door->addComponent<BoxCollider>();
            door->addComponent<Outline>();
        }
        timeline({{"A",
                   [&](Object& t) {
                       auto& c = t.addComponent<clickForNext>();
                       c.objectToClickOn = target;
                       set(c);
                   }},
                  {"B", {}},
                  {"C", {}}});
        clickForNext::OnButtonClick.subscribe(SubscriberKey{{}, this, {}}, [this] { ++clicks; });
        // The pointer rests on the door from the start; a test that wants it elsewhere must move
        // it after this call.
        VR_Controller::hitObject = door;
    }
};

TEST_F(ClickForNext, WithoutHidingEachPressPopsOnce0Point2SecondsLater) {
    level([](clickForNext&) {});
    // A press pops after 0.2 s and moves after 0.3 s. The first gives 1.2 and 1.3, the second pops
    // at 1.3 and would move again at 1.4, which would show C.
    play({{1, press()}, {1.1, press()}}, 3);
    EXPECT_EQ(sounds->times("pop").size(), 2u);
    EXPECT_TRUE(near(sounds->times("pop")[0], 1.2));
    EXPECT_TRUE(near(sounds->times("pop")[1], 1.3));
    EXPECT_TRUE(near(shownAt("B"), 1.3));
    EXPECT_EQ(shownAt("C"), -1) << "the second press routine stopped with the step";
    EXPECT_EQ(clicks, 2) << "each accepted press is announced, the second in the frame of the move";
    // The door stops being highlightable once it has been clicked: the tag is reset and the
    // outline switched off.
    EXPECT_EQ(door->tag(), "Untagged");
    EXPECT_FALSE(door->getComponent<Outline>()->enabled());
    EXPECT_TRUE(door->getComponent<BoxCollider>()->enabled()) << "only disableOnClick switches it off";
}

TEST_F(ClickForNext, WithoutHidingPressesDuringSpeechAndElsewhereAreIgnored) {
    level([](clickForNext& c) { c.disableOnClick = true; });
    Object& wall = object("Wall");
    // Three presses, one accepted: at 1 s there is speech, at 3 s the pointer is on the wall, and
    // at 4 s neither holds, so the move comes at 4.3 s.
    play({{0, speaking(true)},
          {1, press()},
          {2, speaking(false)},
          {2.5, pointAt(&wall)},
          {3, press()},
          {3.5, pointAt(door)},
          {4, press()}},
         5);
    EXPECT_TRUE(near(shownAt("B"), 4.3));
    EXPECT_EQ(sounds->times("pop").size(), 1u);
    EXPECT_FALSE(door->getComponent<BoxCollider>()->enabled());
}

TEST_F(ClickForNext, HidingPopsAtOnceEvenDuringSpeechAndMovesAfterTheSpeech) {
    level([](clickForNext& c) { c.hideOnClick = true; });
    play({{0, speaking(true)}, {1, press()}, {1.5, press()}, {3, speaking(false)}}, 5);
    // Hiding happens at the press and does not wait for the speech, unlike the move.
    EXPECT_FALSE(door->activeSelf());
    ASSERT_EQ(sounds->times("pop").size(), 1u) << "no second pop";
    EXPECT_TRUE(near(sounds->times("pop")[0], 1));
    // The speech ends at 3 s; another 0.5 s pass before the usual 0.3 s of a click, which makes
    // 3.8 s.
    EXPECT_TRUE(near(shownAt("B"), 3 + 0.5 + 0.3));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClickForNext, TheTimerClicksWithoutAPop) {
    level([](clickForNext& c) { c.autoClickDelay = 2; });
    play({}, 3);
    // The timer fires at 2 s and then takes the same 0.3 s as a press. It announces the click but
    // plays no sound.
    EXPECT_TRUE(near(shownAt("B"), 2.3));
    EXPECT_TRUE(sounds->times("pop").empty());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClickForNext, FindingTheObjectSetsTheHoverFlag) {
    struct Case {
        std::string target;
        bool found;
    } cases[] = {{"Door", true}, {"Nobody", false}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        // The flag starts at the opposite of the expected value, so the check proves that it was
        // written in both cases, to true when the object is found and to false when it is not.
        VR_Controller::teleport = !c.found;
        level([](clickForNext& t) { t.autoClickDelay = 1; }, c.target);
        // Must come after level, which points at the door. With nothing under the pointer the
        // press at 0.5 s is ignored, and the timer at 1 s gives 1.3 s.
        VR_Controller::hitObject = nullptr;
        play({{0.5, press()}}, 2);
        EXPECT_EQ(VR_Controller::teleport, c.found) << c.target;
        EXPECT_TRUE(near(shownAt("B"), 1.3))
            << c.target << ": a press on nothing never counts; the timer does";
    }
}

TEST_F(ClickForNext, RemovalDropsTheTimer) {
    level([](clickForNext& c) {
        c.autoClickDelay = 3;
        // The jump target makes a leftover timer visible: firing at 3 s it would jump to C a
        // second time, at 3.3 s, and the count of one would fail.
        c.sceneNameToJumpTo = "C";
    });
    play({{1, press()}}, 5);
    EXPECT_EQ(shownAt("B"), -1);
    EXPECT_TRUE(near(shownAt("C"), 1.3));
    EXPECT_EQ(shown("C").size(), 1u);
}

// --- clickOnQuad ------------------------------------------------------------------------------

class ClickOnQuad : public StepTest {
protected:
    // The quad carries the tag and the outline, while the collider sits on its child. A tap
    // therefore hits the part and has to be traced up to the quad.
    Object* quad = nullptr;
    Object* part = nullptr;

    void SetUp() override {
        StepTest::SetUp();
        {
            World::Construction scope(world());
            quad = &object("Quad");
            quad->setTag("highlightable");
            quad->addComponent<Outline>();
            part = &object("Quad part", {0, 0, 0}, quad);
            part->addComponent<MeshCollider>();
        }
        // The timeline is made after the construction scope has closed, when the quad and its part
        // are in place.
        timeline({{"A", [](Object& t) { t.addComponent<clickOnQuad>(); }}, {"B", {}}});
    }
};

TEST_F(ClickOnQuad, ATapMoves0Point3SecondsLaterALongPressNever) {
    struct Case {
        const char* what;
        // The move is counted from the press: down at 1 s and up at 1.02 s gives 1.3 s. Held until
        // 1.5 s, the press is too long to be a tap and does nothing.
        std::vector<std::pair<double, bool>> button; // time, down
        bool speech;
        double movesAt;
        std::size_t pops;
    } cases[] = {
        {"tap", {{1, true}, {1.02, false}}, false, 1.3, 1},
        {"held 0.5 s", {{1, true}, {1.5, false}}, false, -1, 0},
        {"tap during speech", {{1, true}, {1.02, false}}, true, -1, 0},
    };
    for (auto& c : cases) {
        resetRun();
        SetUp();
        // Set directly and not by a cue, so the speech state holds for the whole round; it comes
        // after SetUp has rebuilt the level.
        speechScript::isSpeaking = c.speech;
        std::vector<Cue> cues{{0, pointAt(part)}};
        for (auto [at, down] : c.button) cues.push_back({at, hold(down)});
        play(cues, 3);
        EXPECT_TRUE(near(shownAt("B"), c.movesAt)) << c.what;
        EXPECT_EQ(sounds->times("pop").size(), c.pops) << c.what;
    }
}

TEST_F(ClickOnQuad, AcceptedTapRaisesItsEventAndUntagsTheQuad) {
    int clicks = 0;
    // The counter's address is the key, which keeps the two subscriptions in this test apart.
    clickOnQuad::OnButtonClick.subscribe(SubscriberKey{{}, &clicks, {}}, [&] { ++clicks; });
    int otherClicks = 0;
    clickForNext::OnButtonClick.subscribe(SubscriberKey{{}, &otherClicks, {}}, [&] { ++otherClicks; });
    play({{0, pointAt(part)}, {1, press()}}, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0) << "the two triggers have events of their own";
    // An accepted tap leaves the quad without tag and outline, though the hit object was its
    // child.
    EXPECT_EQ(quad->tag(), "Untagged");
    EXPECT_FALSE(quad->getComponent<Outline>()->enabled());
}

TEST_F(ClickOnQuad, APressOnAnythingElseDoesNothing) {
    Object& wall = object("Wall");
    // The wall has the same kind of collider as the quad's part, so only its place outside the
    // quad can make the difference.
    wall.addComponent<MeshCollider>();
    play({{0, pointAt(&wall)}, {1, press()}}, 2);
    EXPECT_EQ(shownAt("B"), -1);
}

// --- hangonForSeconds -------------------------------------------------------------------------

TEST_F(StepTest, TimedWaitHoldsTheHudFlagUntilItMoves) {
    timeline({{"A", [](Object& t) { t.addComponent<hangonForSeconds>().waitFor = 2; }}, {"B", {}}});
    // Stops halfway through the wait, where the flag must still be up.
    play({}, 1);
    EXPECT_TRUE(uiController::UIopen);
    // Runs on to 3 s of level time, not for three more seconds. The move at 2 s lies in between
    // and has lowered the flag.
    play({}, 3);
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_TRUE(near(shownAt("B"), 2));
}

} // namespace
