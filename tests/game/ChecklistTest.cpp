// Checklists: ticks, when a list is done, its end, line buttons, the steps that tick and finish a
// list, and the recorder of the learner's selections.
#include "assessment/checkList.h"

#include "assessment/checkListFinished.h"
#include "assessment/checkMark.h"
#include "assessment/checklistData.h"
#include "game/QuestionLevel.h"
#include "timeline/objectVisibility.h"

using namespace engine;
using question_level::QuestionTest;
using step_level::near;

namespace {

// Fixture that puts a three-line checklist on the HUD of a question level. Tests build it with
// kit, then play cues that tick lines or send checkDone, and read line alpha, the tick counter,
// sounds, transcript and the times at which steps were shown. Cue times count from the start of
// the level, so a second play call goes on where the first one stopped.
class Checklist : public QuestionTest {
protected:
    // Set by kit and not owned here. alpha, tick and done go through it, so kit must come first.
    checkList* list = nullptr;
    Object* panel = nullptr;

    // A checklist panel "Kit" of Gloves, Goggles and Mask.
    checkList& kit(bool reveal, bool useButtons = false) {
        World::Construction scope(world());
        panel = &hud_level::element(world(), hud.canvas, "Kit", {0, 0}, {300, 200});
        list = &panel->addComponent<checkList>();
        list->reveal = reveal;
        list->useButtons = useButtons;
        for (const char* line : {"Gloves", "Goggles", "Mask"}) {
            auto& t = hud_level::text(world(), *panel, line);
            t.text = line;
            // The order of adding gives the line numbers used by the ticks: 0 Gloves, 1 Goggles, 2
            // Mask.
            list->list.emplace_back(&t);
        }
        return *list;
    }
    void SetUp() override {
        QuestionTest::SetUp();
        // The answers are read from dataControl::saveData, so a new game is made once the base
        // level stands.
        dataControl::makeNewgame();
    }
    // A ticked line has alpha 1. An unticked one has 0.85 in an ordinary list and 0 in a reveal
    // list.
    float alpha(std::size_t line) { return list->list[line]->color.w; }
    std::function<void()> tick(std::int32_t line) {
        // The list is looked up when the cue runs, not when it is made.
        return [this, line] { list->checkMark(line); };
    }
    std::function<void()> done() {
        return [this] { list->gameObject().sendMessage("checkDone"); };
    }
};

TEST_F(Checklist, StartsClearedAndEveryTickCountsARepeatedOneSilently) {
    kit(false);
    timeline({{"Tick", {}}, {"After", {}}});
    // The same line is ticked twice: the counter goes to 2, but the sound and the transcript line
    // come once.
    play({{0.5, tick(1)}, {1, tick(1)}}, 1.5);
    EXPECT_FLOAT_EQ(alpha(0), 0.85f);
    EXPECT_EQ(alpha(1), 1.0f);
    EXPECT_EQ(list->counter, 2);
    EXPECT_EQ(sounds->times("right").size(), 1u) << "a line already shown plays nothing";
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"checklist: Gloves, Goggles, Mask", "checklist ticked: Goggles"}));
}

TEST_F(Checklist, ARevealListEndsOnTheTickThatShowsItsLastLine) {
    kit(true);
    Object& recorder = object("Recorder");
    auto& data = recorder.addComponent<checklistData>();
    list->PPEobjects = &recorder;
    list->delay = 0.5f;
    timeline({{"Tick", {}}, {"After", {}}, {"Later", {}}});
    play({{0.5, tick(0)}, {1, tick(2)}, {1.5, tick(2)}}, 2);
    EXPECT_EQ(alpha(1), 0.0f) << "a reveal list starts hidden";
    EXPECT_EQ(shownAt("After"), -1) << "three ticks, but one line still hidden";
    // This is the state at the second tick: the tick count is reached, 2 of 2, but a line is still
    // hidden, and that alone holds the end back.
    EXPECT_TRUE(log().contains("checkDone ignored: 2 of 2 ticks, 2 of 3 lines ticked"));
    play({{2.5, tick(1)}}, 4);
    EXPECT_TRUE(data.fin) << "the recorder is told as the end begins";
    EXPECT_TRUE(near(saidAt("answer", "checklist complete"), 2.5));
    // The tick at 2.5 s shows the last line and completes the list; the 0.5 s delay puts the move
    // at 3 s.
    EXPECT_TRUE(near(shownAt("After"), 3)) << "after the delay";
    EXPECT_EQ(shownAt("Later"), -1);
    // The recorder stores its answers once for the whole run.
    EXPECT_EQ(dataControl::saveData->answers.size(), 1u);
}

TEST_F(Checklist, AnOrdinaryListIgnoresCheckDoneUntilTwiceItsLines) {
    kit(false);
    timeline({{"Tick", {}}, {"After", {}}, {"Later", {}}});
    // An ordinary list of three lines needs 2 * 3 = 6 ticks, whichever lines they fall on, so
    // checkDone at 0.5 s comes three ticks early.
    play({{0.2, tick(0)}, {0.3, tick(1)}, {0.4, tick(2)}, {0.5, done()}}, 1.5);
    EXPECT_EQ(shownAt("After"), -1) << "every line shown, but three ticks of six";
    EXPECT_TRUE(log().contains("checkDone ignored: 3 of 6 ticks, 3 of 3 lines ticked"));
    play({{1.6, tick(0)}, {1.7, tick(0)}, {1.8, tick(0)}, {2, done()}, {2.1, done()}}, 4);
    EXPECT_TRUE(near(shownAt("After"), 2.5));
    EXPECT_EQ(shownAt("Later"), -1) << "one end at a time";
    EXPECT_TRUE(log().contains("checkDone ignored: the list is already finishing"));
}

TEST_F(Checklist, TheEndWaitsForTheDelayThenForTheSound) {
    kit(true);
    // By the delay alone the last tick at 0.6 s would move the step at 1.6 s. The clip started at
    // 0.5 s is still playing then, so its end decides.
    list->delay = 1;
    timeline({{"Tick", {}}, {"After", {}}});
    play({{0.2, tick(0)},
          {0.3, tick(1)},
          {0.5, [] { audioManager::playSound(step_level::clip("long", 3)); }},
          {0.6, tick(2)}},
         5);
    EXPECT_TRUE(near(shownAt("After"), 3.5)) << "the sound ends 3 s after 0.5 s";
}

TEST_F(Checklist, StepsTickAHiddenListAndFinishIt) {
    kit(false);
    // Returns a step decoration that ticks the given line, either when the step starts or, with
    // reveal set, when it ends.
    auto mark = [](std::int32_t line, bool reveal) {
        return [line, reveal](Object& s) {
            auto& m = s.addComponent<checkMark>();
            m.checklistName = "Kit";
            m.itemToCheckOff = line;
            m.reveal = reveal;
        };
    };
    // The first step hides the panel, so the steps after it have to deal with an inactive list.
    timeline({{"Hide", [](Object& s) { s.addComponent<objectVisibility>().objectName = "Kit"; }},
              {"Now", mark(0, false)},
              {"At its end", mark(1, true)},
              {"Wrong", mark(7, false)},
              {"Nowhere", [](Object& s) { s.addComponent<checkMark>().checklistName = "Nothing"; }},
              {"Finish", [](Object& s) { s.addComponent<checkListFinished>().checklistName = "Kit"; }}});
    step(2);
    EXPECT_FALSE(panel->activeSelf());
    timeLineController::moveNext();
    step();
    EXPECT_EQ(alpha(0), 1.0f) << "found while hidden";
    timeLineController::moveNext();
    step();
    // The step has started but not ended, so the line still has its unticked alpha.
    EXPECT_FLOAT_EQ(alpha(1), 0.85f) << "ticked when its step ends";
    timeLineController::moveNext();
    step();
    EXPECT_EQ(alpha(1), 1.0f);
    // A line number outside the list is logged and does not raise the counter.
    EXPECT_TRUE(log().contains("there is no line 7 to tick (it has 3 lines)"));
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(log().contains("checkMark on Nowhere ticks nothing: no checklist \"Nothing\""));
    timeLineController::moveNext();
    step();
    // Unlike checkMark, checkListFinished looks for an active object only, so the hidden list is
    // not finished.
    EXPECT_TRUE(log().contains("checkListFinished on Finish finished nothing: no active object \"Kit\""));
    EXPECT_EQ(list->counter, 2);
}

TEST_F(Checklist, ALineButtonJumpsToItsLinkOnce) {
    kit(false, true);
    // A line's button jumps to the step named after the line with " link" added, here past
    // "Other".
    timeline({{"List", {}}, {"Other", {}}, {"Goggles link", {}}});
    play({{0.5, tap("Goggles")}, {1, [] { timeLineController::moveNext(); }}, {1.5, tap("Goggles")}}, 2);
    EXPECT_EQ(shown("Goggles link").size(), 1u);
    EXPECT_TRUE(near(shownAt("Goggles link"), 0.5));
    EXPECT_EQ(sounds->times("pop").size(), 1u);
    EXPECT_TRUE(list->list[1]->raycastTarget);
    // The button is switched off by its first press, which is why the tap at 1.5 s neither jumps
    // nor pops.
    EXPECT_FALSE(world().find("Goggles")->getComponent<ui::Button>()->interactable());
    EXPECT_TRUE(said("answer", "checklist link: Goggles"));
}

TEST_F(Checklist, TheRecorderRecordsPressesOnlineOnceAndOnlyUntilFinished) {
    // The first two numbers are the selected positions plus one, and the third equals goes.
    // Connection states 1 and 2 record alike; with 0 the record is stored but stays zero.
    struct Case {
        int connection;
        std::vector<std::int32_t> recorded;
    } cases[] = {{2, {2, 3, 2}}, {1, {2, 3, 2}}, {0, {0, 0, 0}}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        dataControl::makeNewgame();
        dataControl::connectionState = c.connection;
        Object* boots = nullptr;
        Object* helmet = nullptr;
        checklistData* data = nullptr;
        {
            World::Construction scope(world());
            Object& shelf = object("Shelf");
            boots = &object("Boots", {}, &shelf);
            helmet = &object("Helmet", {}, &shelf);
            data = &shelf.addComponent<checklistData>();
            // Boots stand at 0 and 2 and the helmet at 1, so a press on the boots shows which of
            // two matches wins.
            data->objects = {boots, helmet, boots};
            data->numberOfAnwsers = 2;
        }
        auto select = [&](Object* o) {
            VR_Controller::hitObject = o;
            world().input().setPrimary(true);
            // Press and release fall in one frame. The message must follow directly after that
            // frame, as it counts only while the press does; the last step then lets the press
            // expire.
            world().input().setPrimary(false);
            step();
            data->gameObject().sendMessage("pressed");
            step();
        };
        step();
        select(helmet); // index 1: recorded as 2
        select(boots);  // listed twice: the last match, index 2, recorded as 3
        EXPECT_EQ(data->goes, c.connection > 0 ? 2 : 0);
        data->gameObject().sendMessage("pressed"); // no press this frame
        select(helmet);
        select(helmet); // full
        data->finished();
        // The second call must not store a second record, and the press after it must not change
        // the first.
        data->finished();
        select(boots);
        ASSERT_EQ(dataControl::saveData->answers.size(), 1u) << c.connection;
        EXPECT_EQ(dataControl::saveData->answers[0], c.recorded) << c.connection;
    }
}

} // namespace
