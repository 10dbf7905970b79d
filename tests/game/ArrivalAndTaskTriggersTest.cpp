// Advance triggers that wait for the world rather than a press: arrival at a destination, the
// task-list steps, and spoken reminders while a step waits.
#include "engine/ui/Graphic.h"
#include "flow/gameController.h"
#include "game/HudLevel.h"
#include "game/StepLevel.h"
#include "phone/appManager.h"
#include "phone/goLocation.h"
#include "player/playerController.h"
#include "timeline/nextSceneOnArrival.h"
#include "timeline/nextTask.h"
#include "timeline/taskComplete.h"
#include "timeline/timedPrompts.h"

using namespace engine;
using step_level::Cue;
using step_level::near;
using step_level::StepTest;

namespace {

// --- nextSceneOnArrival and goLocation --------------------------------------------------------

class Arrival : public StepTest {
protected:
    // Belongs to the world; the fixture only points at it, and SetUp fills it in anew for each
    // test.
    Object* destination = nullptr;
    void SetUp() override {
        StepTest::SetUp();
        {
            World::Construction scope(world());
            destination = &object("Reception", {10, 0, 5});
            // The trigger is added but not activated, so each test chooses when it starts to
            // listen.
            destination->addComponent<nextSceneOnArrival>();
        }
        timeline({{"A", {}}, {"B", {}}, {"C", {}}});
        // Lets the first step start, so that currentScene is 0 before a test raises an arrival.
        step();
    }
    // Raises the arrival event directly, with no player involved, then runs a frame so that a
    // resulting move has happened before the caller checks.
    void arriveAt(glm::vec3 at) {
        goLocation::onArrive.invoke(at);
        step();
    }
};

TEST_F(Arrival, MovesOnlyForADestinationCloserThanOneUnit) {
    destination->sendMessage("activate");
    // The limit is strict: exactly 1 away does not count, 0.99 does. The case that moves must be
    // last, because the trigger stops listening after it and later offsets would prove nothing.
    // Scene numbers count from 0, so 0 is A and 1 is B.
    struct Case {
        float offset;
        int scene;
    } cases[] = {{1.0f, 0}, {1.5f, 0}, {0.99f, 1}};
    for (auto& c : cases) {
        arriveAt(destination->transform().position() + glm::vec3(c.offset, 0, 0));
        EXPECT_EQ(timeLineController::currentScene, c.scene) << c.offset;
    }
    EXPECT_TRUE(goLocation::onArrive.empty()) << "it stops listening once it has moved";
    // An arrival right on the spot would move again if the trigger were still listening, and step
    // C is there for such a move to land on.
    arriveAt(destination->transform().position());
    EXPECT_EQ(timeLineController::currentScene, 1);
}

TEST_F(Arrival, ListensOnlyOnceActivatedAndOnlyOnce) {
    arriveAt(destination->transform().position());
    EXPECT_EQ(timeLineController::currentScene, 0) << "not activated yet";
    destination->sendMessage("activate");
    // The second activation must not add a second subscription, since one arrival would then be
    // heard twice and could skip a step.
    destination->sendMessage("activate");
    EXPECT_EQ(goLocation::onArrive.size(), 1u);
    arriveAt(destination->transform().position());
    EXPECT_EQ(timeLineController::currentScene, 1);
}

TEST_F(StepTest, DestinationStepActivatesItsObjectAndAnnouncesTheArrival) {
    Object* player = nullptr;
    Object* desk = nullptr;
    {
        World::Construction scope(world());
        // The player starts about 14.6 from the desk, the root of 4² + 14², well out of reach for
        // the first second.
        player = &object("Player", {0, 0, -10});
        player->addComponent<playerController>();
        desk = &object("Desk", {4, 0, 4});
        desk->addComponent<nextSceneOnArrival>();
    }
    std::vector<glm::vec3> arrivals;
    // The address of the local vector serves as the subscriber's identity. The test listens beside
    // the desk's trigger and so sees the announcement itself as well as its effect.
    goLocation::onArrive.subscribe(SubscriberKey{{}, &arrivals, {}},
                                   [&](glm::vec3 at) { arrivals.push_back(at); });
    timeline({{"Go to the desk", [](Object& t) { t.addComponent<goLocation>().itemName = "Desk"; }},
              {"At the desk", {}},
              {"After", {}}});
    play({}, 1);
    EXPECT_EQ(shownAt("At the desk"), -1) << "the player is still far away";
    ASSERT_EQ(gameController::mapLocations.size(), 1u) << "the named object is a location for the step";
    // The player stops 4 - 2.1 = 1.9 short of the desk. That is near enough for goLocation but
    // beyond the trigger's limit of one unit. The move still works because the announced position
    // is the desk's and not the player's, so the trigger measures a distance of 0.
    player->transform().setPosition({4, 0, 2.1f}); // 1.9 away
    step();
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0], desk->transform().position());
    step();
    EXPECT_EQ(timeLineController::currentScene, 1) << "the desk's arrival trigger moved on";
    EXPECT_TRUE(gameController::mapLocations.empty()) << "the location goes again on arrival";
    // The player remains beside the desk for ten more frames, so an announcement made on every
    // frame in range would be caught.
    step(10);
    EXPECT_EQ(arrivals.size(), 1u) << "announced once";
}

// --- nextTask and taskComplete ----------------------------------------------------------------

TEST_F(StepTest, NextTaskStopsAtTheLastTask) {
    // Steps A and B each ask for the next task, but from index 1 in a list of three there is only
    // one left to go to. A moves to index 2, the last; B finds none after it, leaves the index
    // alone and logs a line.
    timeline({{"A", [](Object& t) { t.addComponent<nextTask>(); }},
              {"B", [](Object& t) { t.addComponent<nextTask>(); }},
              {"C", {}}},
             {"one", "two", "three"});
    // Set before the first frame, so that A's nextTask counts from here.
    timeLineController::currentTask = 1;
    step();
    EXPECT_EQ(timeLineController::currentTask, 2);
    EXPECT_TRUE(gameController::showCurrentTask);
    EXPECT_FALSE(log().hasLine("No more tasks in lest"));
    timeLineController::moveNext();
    EXPECT_EQ(timeLineController::currentTask, 2);
    // The text has to match the program's log line letter for letter, its spelling included.
    EXPECT_TRUE(log().hasLine("No more tasks in lest"));
}

class TaskComplete : public StepTest {
protected:
    Object* badge = nullptr;
    // Builds a phone with three icons and a timeline whose first step completes a task. The
    // parameter decides whether that step also moves on, and the lambda takes it by value because
    // it outlives this call.
    void level(bool moveNext) {
        {
            World::Construction scope(world());
            hud_level::build(world());
            Object& phone = world().createObject("Apps");
            auto& shell = phone.addComponent<appManager>();
            // Each icon carries a badge whose child holds the count, the shape that the child(0)
            // lookups in the tests rely on. The count starts at 2, so finding 0 later shows that
            // it was really rewritten.
            for (int i = 0; i < 3; ++i) {
                Object& icon = world().createObject("Icon " + std::to_string(i), &phone);
                Object& b = world().createObject("Badge", &icon);
                world().createObject("Count", &b).addComponent<ui::Text>().text = "2";
                shell.homeIcons.emplace_back(&icon);
            }
            // Icon 1 is the one the alert id below refers to, so this is the badge that must
            // clear.
            badge = shell.homeIcons[1]->child(0);
        }
        timeline({{"Done",
                   [moveNext](Object& t) {
                       auto& c = t.addComponent<taskComplete>();
                       c.taskHasAnAlert = true;
                       c.applicationAlertId = 1;
                       c.moveNext = moveNext;
                   }},
                  {"After", {}}},
                 {"Find the desk", "Open the door"});
        // Index 1 is the second task, "Open the door", the text looked for in the transcript.
        timeLineController::currentTask = 1;
        gameController::showCurrentTask = true;
    }
};

TEST_F(TaskComplete, ShowsTheTaskThenFlashesItAndClearsTheBadgeASecondLater) {
    level(true);
    // The phone resets every badge before its first frame; the map's badge is raised after it.
    play({{testing_support::frame, [] { appManager::addAlert(1); }}}, 0.5);
    // The run stands at 0.5 s, before the change at 1 s: the task is shown, and the badge and the
    // flag are still up.
    EXPECT_EQ(transcript("hud").back(), "task: Open the door");
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_TRUE(gameController::showCurrentTask);
    // Carries the same run on past 1 s, when the flash, the sound, the cleared badge and the
    // advance all happen.
    play({}, 1.5);
    EXPECT_NE(std::find(transcript("hud").begin(), transcript("hud").end(), "task flashes: Open the door"),
              transcript("hud").end());
    ASSERT_EQ(sounds->times("task").size(), 1u);
    EXPECT_TRUE(near(sounds->times("task")[0], 1));
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_EQ(badge->child(0)->getComponent<ui::Text>()->text, "0");
    EXPECT_FALSE(gameController::showCurrentTask);
    EXPECT_TRUE(near(shownAt("After"), 1));
}

TEST_F(TaskComplete, WithoutMoveNextTheStepStays) {
    level(false);
    // Two seconds beyond the moment of completion, so a late advance would show. The task display
    // is still cleared: moveNext governs only the advance.
    play({}, 3);
    EXPECT_EQ(shownAt("After"), -1);
    EXPECT_FALSE(gameController::showCurrentTask);
}

// --- timedPrompts -----------------------------------------------------------------------------

// A character that records what it was told to say.
struct Said {
    // Each entry pairs the game time of a call with the clip's id, so both rhythm and order can be
    // checked.
    std::vector<std::pair<double, std::string>> lines;
    int stops = 0;
};
// Global because the component that writes to it belongs to the world and the tests read it from
// outside. It outlasts a run, so level() empties it first.
Said said;

class recordingTalk : public Behaviour {
    ENGINE_BEHAVIOUR(recordingTalk)
public:
    // Both methods are registered by name, so they can be called by message on whatever object
    // carries this class.
    static void describe(ClassBuilder<recordingTalk>& c) { ENGINE_MESSAGES(c, speak, stopAudio); }
    // A null clip is recorded as "(none)" and not followed, so it would fail a comparison instead
    // of crashing.
    void speak(ClipRef clip) { said.lines.emplace_back(engine::clock().time(), clip ? clip->id : "(none)"); }
    void stopAudio() { ++said.stops; }
};
class TimedPrompts : public StepTest {
protected:
    // The speaker is found by name, so the object created here and the name given to the prompts
    // must agree. The lambda copies the parameters because the step is built from it later.
    void level(int initialDelay, int delayTime, std::vector<std::string> clips) {
        said = {};
        object("Roy").addComponent<recordingTalk>();
        timeline({{"Waiting",
                   [=](Object& t) {
                       auto& p = t.addComponent<timedPrompts>();
                       p.speaker = "Roy";
                       p.initialDelay = initialDelay;
                       p.delayTime = delayTime;
                       for (auto& id : clips) {
                           auto c = std::make_shared<AudioClip>();
                           c->id = id;
                           // Each clip lasts 2 s, well under the 10 s between reminders, so one
                           // has ended before the next is due.
                           c->length = 2;
                           p.prompts.emplace_back(c);
                       }
                   }},
                  {"After", {}}});
    }
};

TEST_F(TimedPrompts, PlaysTheRemindersInTurnOnTheirRhythm) {
    // With a first delay of 4 and a rhythm of 10 the reminders come at 4, 14, 24 and 34 s, the
    // fourth starting the list again at r0. A first delay of 0 doesn't mean at once: the first
    // comes after a full rhythm, at 10 s, and the one due at 40 s lies beyond the run. A single
    // clip repeats, and an empty list stays silent.
    struct Case {
        int initialDelay, delayTime;
        std::vector<std::string> clips;
        std::vector<std::pair<double, std::string>> expected;
    } cases[] = {
        {4, 10, {"r0", "r1", "r2"}, {{4, "r0"}, {14, "r1"}, {24, "r2"}, {34, "r0"}}},
        {0, 10, {"r0", "r1", "r2"}, {{10, "r0"}, {20, "r1"}, {30, "r2"}}},
        {4, 10, {"only"}, {{4, "only"}, {14, "only"}, {24, "only"}, {34, "only"}}},
        {4, 10, {}, {}},
    };
    for (auto& c : cases) {
        resetRun();
        SetUp();
        level(c.initialDelay, c.delayTime, c.clips);
        play({}, 35);
        // An ASSERT, because the loop below indexes both lists by the expected length and would
        // read past the end of a shorter one.
        ASSERT_EQ(said.lines.size(), c.expected.size()) << c.initialDelay << " " << c.clips.size();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(near(said.lines[i].first, c.expected[i].first)) << i;
            EXPECT_EQ(said.lines[i].second, c.expected[i].second) << i;
        }
    }
}

TEST_F(TimedPrompts, RemovalSilencesTheCharacterAndStopsTheReminders) {
    level(4, 10, {"r0", "r1"});
    // One reminder has been spoken, at 4 s. The next would be due at 14 s, inside the second
    // stretch, which runs to 30 s, so silence there means the step's removal stopped them.
    play({}, 5);
    ASSERT_EQ(said.lines.size(), 1u);
    timeLineController::moveNext();
    play({}, 30);
    // The character is told to stop exactly once, when the step goes.
    EXPECT_EQ(said.stops, 1);
    EXPECT_EQ(said.lines.size(), 1u);
}

} // namespace
