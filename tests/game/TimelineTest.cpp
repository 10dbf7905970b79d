// The timeline controller: moves, jumps, generated speech steps and the level-start replay.
#include "characters/speechScript.h"
#include "common/Fixture.h"
#include "flow/gameController.h"
#include "player/VR_movePlayer.h"
#include "player/playerController.h"
#include "results/dataControl.h"
#include "timeline/objectVisibility.h"
#include "timeline/timeLineController.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A step behaviour that counts its hooks per step name.
struct Counts {
    int awake = 0, start = 0, destroy = 0;
};
// Keyed by object name, so the copies made of one step add up in one entry. Reading a name that
// was never counted creates a zero entry. The map outlives a single fixture.
std::map<std::string, Counts> counts;

class countingStep : public Behaviour {
    ENGINE_BEHAVIOUR(countingStep)
public:
    // The template bears the same name but adds nothing here, because level() deactivates it
    // before attaching this behaviour. An awake count of 2 therefore means two live copies were
    // made.
    void awake() override { ++counts[gameObject().name()].awake; }
    void start() override { ++counts[gameObject().name()].start; }
    void onDestroy() override { ++counts[gameObject().name()].destroy; }
};
class TimelineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without this, counts of an earlier test would carry over, since step names such as "A"
        // recur from test to test.
        counts.clear();
    }

    // A level with `names.size()` step templates; `decorate` may add behaviours to template i.
    timeLineController& level(const std::vector<std::string>& names,
                              const std::function<void(int, Object&)>& decorate = {}, int startAt = 0,
                              timeLineController::testing jumpTo = timeLineController::useStartAtValue) {
        // The scope lasts until the function returns, so the controller gets its timeline, start
        // index and jump mode while still under construction. StartTest relies on this: it expects
        // tLine to be filled right after build(), before a frame has run.
        World::Construction scope(world());
        std::vector<ObjectRef> line;
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            Object& t = world().createObject(names[i]);
            // Must come before the behaviour is added. An active template would count as awake and
            // would also show up in live().
            t.setActive(false);
            t.addComponent<countingStep>();
            if (decorate) decorate(i, t);
            line.emplace_back(&t);
        }
        auto& c = world().createObject("TimeLine").addComponent<timeLineController>();
        c.timeLine = line;
        c.startAt = startAt;
        c.jumpTo = jumpTo;
        return c;
    }
    // Names of the live step copies (active objects bearing a template's name).
    std::vector<std::string> live() {
        // Goes through the slots in timeline order and looks up objects by name, skipping empty
        // slots, inactive templates and copies already being destroyed. A name held by two slots
        // is listed once per slot: with "Walk" at 1 and 2, one live copy of it would appear twice.
        std::vector<std::string> out;
        for (auto& t : timeLineController::tLine)
            if (!t)
                continue;
            else
                for (Object* o : world().findAllNamed(t->name()))
                    if (o->activeInHierarchy() && !o->isDestroying()) out.push_back(o->name());
        return out;
    }
};

TEST_F(TimelineTest, LevelStartShowsTheFirstStepAndLogsIt) {
    level({"A", "B"});
    step();
    EXPECT_EQ(live(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log().hasLine(">>> Scene: *A* added to Timeline at 0"));
    EXPECT_EQ(counts["A"].start, 1);
}

TEST_F(TimelineTest, MoveNextRemovesTheOldCopyAtTheEndOfTheFrame) {
    level({"A", "B", "C"});
    step();
    int updates = 0;
    timeLineController::tmUpdate.subscribe(SubscriberKey{{}, &updates, {}}, [&] { ++updates; });
    // The index changes inside the call, while the objects settle only in the next step(). The
    // checks before and after that step look at these two moments separately.
    timeLineController::moveNext();
    EXPECT_EQ(timeLineController::currentScene, 1);
    EXPECT_NE(world().find("A"), nullptr) << "the removed copy lives until the end of the frame";
    step();
    EXPECT_EQ(live(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(counts["A"].destroy, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(TimelineTest, OneStepTimelineNeverMovesButStillRaisesUpdates) {
    level({"Only"});
    step();
    int updates = 0;
    timeLineController::tmUpdate.subscribe(SubscriberKey{{}, &updates, {}}, [&] { ++updates; });
    // Three calls give three updates although no move is possible, so listeners cannot read an
    // update as proof that the scene changed. The awake count stays at 1, unlike with goTo, which
    // replaces even the live step.
    for (int i = 0; i < 3; ++i) {
        timeLineController::moveNext();
        step();
    }
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(live(), (std::vector<std::string>{"Only"}));
    EXPECT_EQ(counts["Only"].awake, 1) << "the live step was never replaced";
}

TEST_F(TimelineTest, GoToTheLiveStepMakesAFreshCopy) {
    level({"A", "B"});
    step();
    // Jumping to the current index is not a no-op: the old copy is destroyed and a second one
    // wakes and starts, which is how a step can be run again.
    timeLineController::goTo(timeLineController::currentScene);
    step();
    EXPECT_EQ(counts["A"].awake, 2);
    EXPECT_EQ(counts["A"].start, 2);
    EXPECT_EQ(counts["A"].destroy, 1);
    EXPECT_EQ(live(), (std::vector<std::string>{"A"}));
}

TEST_F(TimelineTest, TwoMovesInOneFrameLeaveOneLiveCopy) {
    level({"A", "B"});
    step();
    timeLineController::goTo(0);
    // Called before the first jump has settled. Three copies of A come into being in total: the
    // one from level start and the one from the first jump are destroyed, and the third stays.
    timeLineController::goTo(0);
    step();
    EXPECT_EQ(live(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(counts["A"].destroy, 2);
}

TEST_F(TimelineTest, GoToOutsideTheTimelineChangesNothing) {
    level({"A", "B"});
    step();
    // With two steps the valid positions are 0 and 1, so -1 and 2 are the nearest values outside
    // and 99 lies far beyond.
    for (int pos : {-1, 2, 99}) {
        timeLineController::goTo(pos);
        step();
        EXPECT_EQ(timeLineController::currentScene, 0) << pos;
        EXPECT_EQ(live(), (std::vector<std::string>{"A"})) << pos;
    }
}

TEST_F(TimelineTest, GetSceneIdMatchesExactNamesAndFallsBackToTheFirstStep) {
    level({"Intro", "Walk", "Walk", "End"});
    struct Case {
        std::string name;
        int expected;
    } cases[] = {{"Walk", 1}, {"End", 3}, {"", 0}, {"walk", 0}, {"Wlak", 0}, {"Intro", 0}};
    for (auto& c : cases) EXPECT_EQ(timeLineController::getSceneId(c.name), c.expected) << c.name;
}

// The answer stays 0, so the jump restarts the timeline; the log names the name and the fix.
TEST_F(TimelineTest, AJumpToANameNoStepBearsRestartsTheTimelineAndSaysSo) {
    level({"Intro", "Walk", "End"});
    step();
    // Moving to the last step first makes the later return to 0 visible. From the start position,
    // a restart and an ignored jump would both leave the index at 0.
    timeLineController::goTo(2);
    step();
    world().log().clear();
    timeLineController::advance("Wlak");
    step();
    EXPECT_EQ(timeLineController::currentScene, 0);
    EXPECT_EQ(live(), (std::vector<std::string>{"Intro"}));
    EXPECT_TRUE(log().hasLine("getSceneId: no step of the timeline is named \"Wlak\"; the jump goes to the "
                              "first step (0). Fix: set the jump target to the exact name of a step template "
                              "of the timeline, such as \"Walk\""));
    struct Case {
        std::string name;
        std::string fix; // the end of the line
    } cases[] = {
        {"end", "such as \"End\""},    // case counts
        {"Walkk", "such as \"Walk\""}, // close enough to suggest
        {"Leave the office", "to the exact name of a step template of the timeline"},
        {"", "(sceneNameToJumpTo, jumpToSceneYes, ...) to the exact name of a step template of the timeline"},
    };
    for (auto& c : cases) {
        world().log().clear();
        EXPECT_EQ(timeLineController::getSceneId(c.name), 0) << c.name;
        // An assertion that stops the test, because front() on an empty list is undefined.
        ASSERT_EQ(log().lines().size(), 1u) << c.name;
        const auto& line = log().lines().front();
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find("is named \"" + c.name + "\";"), std::string::npos) << line.text;
        // Matching the end of the line also proves that no suggestion follows: "Leave the office"
        // must end in "of the timeline", without a "such as" part.
        EXPECT_TRUE(line.text.ends_with(c.fix)) << line.text;
    }
    world().log().clear();
    EXPECT_EQ(timeLineController::getSceneId("Intro"), 0);
    EXPECT_TRUE(log().lines().empty()) << "a real first step is no mistake";
}

TEST_F(TimelineTest, AddSpeechReplacesTheLiveStepUntilTheNextMove) {
    world().createObject("Roy");
    level({"A", "B", "C"});
    step();
    // The generated step takes over slot 0 at once and the index does not move. The character is
    // parked in the static speechScript members until the step starts in the next frame, which
    // clears the flag but keeps the character.
    timeLineController::addSpeech("Roy", "Right you are.");
    EXPECT_EQ(timeLineController::currentScene, 0);
    EXPECT_TRUE(log().hasLine("Added to scene: *generated reply* generated on Timeline"));
    EXPECT_EQ(timeLineController::tLine[0]->name(), "generated reply");
    EXPECT_TRUE(speechScript::timeLineControlled);
    EXPECT_EQ(speechScript::character->name(), "Roy");
    step();
    EXPECT_FALSE(speechScript::timeLineControlled) << "the generated step takes the character when it starts";
    EXPECT_EQ(speechScript::character->name(), "Roy");
    EXPECT_EQ(live(), (std::vector<std::string>{"generated reply"}));
    EXPECT_TRUE(world().transcript().contains("step", "generated reply"));
    EXPECT_TRUE(world().transcript().contains("speech", "Roy: \"Right you are.\""));

    // The reply replaced A's slot and was not inserted, so the next index is 1 and holds B.
    timeLineController::moveNext();
    step();
    EXPECT_EQ(timeLineController::currentScene, 1);
    EXPECT_EQ(live(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(world().find("generated reply"), nullptr);
}

TEST_F(TimelineTest, AGeneratedReplyMovesOnHalfASecondAfterItsLine) {
    world().createObject("Roy"); // no clip and no audio source: the line is over at once
    level({"A", "B", "C"});
    step();
    timeLineController::addSpeech("Roy", "Right you are.");
    // The two waits bracket the move: after 0.70 s the reply is still current, after 0.80 s the
    // timeline has moved. The further 2 s show that the delayed move does not repeat and run on to
    // C.
    advance(0.25f + 0.45f);
    EXPECT_EQ(timeLineController::currentScene, 0);
    advance(0.1f);
    EXPECT_EQ(timeLineController::currentScene, 1);
    advance(2);
    EXPECT_EQ(timeLineController::currentScene, 1) << "once";
}

TEST_F(TimelineTest, FirstSecondOfTheLevelIsMuted) {
    level({"A"});
    step();
    EXPECT_EQ(world().audioListenerVolume, 0.0f);
    // Stops just short of the full second; the next 0.05 s crosses it and the volume goes from 0
    // to 1.
    advance(0.98f);
    EXPECT_EQ(world().audioListenerVolume, 0.0f);
    advance(0.05f);
    EXPECT_EQ(world().audioListenerVolume, 1.0f);
}

// Start position and the replay of the steps before it.
class StartTest : public TimelineTest {
protected:
    // Six steps; each hides or shows "Door" in turn and steps 1 and 4 move the player.
    void build(int connectionState, timeLineController::testing jumpTo) {
        // Set before the level is built, because the start position depends on it: 0 begins at the
        // authored index, 1 begins at step 0.
        dataControl::connectionState = connectionState;
        {
            World::Construction scope(world());
            world().createObject("Player").addComponent<playerController>();
            // The sixth character of the name becomes the x position, so "Spot 4" lies at x = 4
            // and playerX() tells which spot was used.
            for (auto* spot : {"Spot 1", "Spot 4", "Spot 7"})
                world().createObject(spot).transform().setPosition({spot[5] - '0', 0, 0});
            world().createObject("Door");
        }
        level(
            {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"},
            [](int i, Object& t) {
                auto& v = t.addComponent<objectVisibility>();
                v.objectName = "Door";
                // Odd steps show the door and even ones hide it, so its final state reveals where
                // the replay stopped: shown after step 5, hidden after step 0.
                v.isVisible = i % 2 == 1;
                if (i == 1 || i == 4 || i == 7)
                    t.addComponent<VR_movePlayer>().newPosition = "Spot " + std::to_string(i);
            },
            5, jumpTo);
    }
    float playerX() { return world().find("Player")->transform().position().x; }
};

TEST_F(StartTest, GuestStartsAtTheAuthoredStepAfterReplayingTheStepsBefore) {
    build(0, timeLineController::useStartAtValue);
    step();
    EXPECT_EQ(timeLineController::currentScene, 5);
    EXPECT_EQ(live(), (std::vector<std::string>{"S5"}));
    EXPECT_TRUE(log().hasLine("scanning Timeline for invisibles"));
    // Steps 0..5 each registered the door once, in order, and the live copy of step 5 once more.
    EXPECT_EQ(gameController::invisibles.size(), 7u);
    EXPECT_TRUE(world().findAllNamed("Door")[0]->activeSelf()) << "step 5 shows the door";

    EXPECT_EQ(playerX(), 0.0f) << "the player is placed 0.1 s after the start";
    advance(0.1f);
    // Move steps sit at 1, 4 and 7. Step 7 lies beyond the start at 5 and is ignored, and 4 is
    // later than 1, so x becomes 4.
    EXPECT_EQ(playerX(), 4.0f) << "the last move step at or before step 5 decides";
    EXPECT_TRUE(log().hasLine("Scanning for player position"));
}

TEST_F(StartTest, LoggedInLearnerAndFromStartBeginAtStepZero) {
    struct Case {
        int connectionState;
        timeLineController::testing jumpTo;
    } cases[] = {{1, timeLineController::useStartAtValue},
                 {0, timeLineController::FromStart},
                 {2, timeLineController::FromStart}};
    for (auto& c : cases) {
        // Each case builds objects with the same names, so the previous world must go first or the
        // lookups by name could meet old ones. The counts belong to this test file and are cleared
        // separately.
        engine::resetRun();
        counts.clear();
        build(c.connectionState, c.jumpTo);
        step();
        EXPECT_EQ(timeLineController::currentScene, 0) << c.connectionState;
        EXPECT_EQ(live(), (std::vector<std::string>{"S0"}));
        EXPECT_FALSE(world().findAllNamed("Door")[0]->activeSelf()) << "step 0 hides the door";
        advance(0.2f);
        EXPECT_EQ(playerX(), 0.0f) << "no move step at or before step 0";
    }
}

TEST_F(StartTest, LevelStartEmptiesTheRegistryAndRecopiesTheAuthoredValues) {
    // Put in before the level exists, so it survives only if the level start fails to empty the
    // registry. The current task is also set beforehand and must come through unchanged.
    gameController::invisibles.emplace_back(&world().createObject("Stale"));
    timeLineController::currentTask = 3;
    build(0, timeLineController::useStartAtValue);
    EXPECT_EQ(timeLineController::tLine.size(), 8u) << "copied when the controller is created";
    step();
    for (auto& r : gameController::invisibles) EXPECT_EQ(r->name(), "Door");
    EXPECT_EQ(timeLineController::currentTask, 3) << "only task steps change the current task";
}

} // namespace
