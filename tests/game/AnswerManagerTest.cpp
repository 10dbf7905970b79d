// The answer manager: chances, sounds and hints, the failure sequence (message, click, advance),
// what ending a question restores, and the answer list and chat reply button beside it.
#include "engine/Physics.h"
#include "flow/gameController.h"
#include "game/QuestionLevel.h"
#include "player/playerController.h"

using namespace engine;
using question_level::QuestionTest;
using step_level::near;

namespace {

// Shared ground for the question tests. The helpers wrap calls to the answer manager as functions
// that play can run at a given second, and the transcript tells afterwards what happened and when.
class Referee : public QuestionTest {
protected:
    void SetUp() override {
        QuestionTest::SetUp();
        // The question is the first of three steps. After is where one advance leads; Later exists
        // so that a second, unwanted advance would be seen instead of running off the end of the
        // timeline.
        timeline({{"Question", {}}, {"After", {}}, {"Later", {}}});
    }
    // The arguments are captured by value, because the returned function runs later, when the
    // parameters of this call are gone.
    std::function<void()> wrong(bool hint = false, std::string choice = "Bucket") {
        return [hint, choice] { answerManager::wrong(hint, choice); };
    }
    std::function<void()> right(bool goNext) {
        return [goNext] { answerManager::right(goNext); };
    }
    // Counts lines that contain the part, not occurrences: a line with it twice adds 1, since the
    // comparison is a bool added as 0 or 1.
    long count(const std::string& channel, const std::string& part) {
        long n = 0;
        for (auto& l : transcript(channel)) n += l.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(Referee, TheLastChanceFailsWithoutSoundOrHint) {
    // With 3 chances the verdicts are false, false, true: two wrong sounds, two repeated hints, a
    // last line ending in (3 of 3) and one failure. With 1 chance the first answer already fails,
    // so there is no sound and no hint at all.
    struct Case {
        int chances;
        std::vector<bool> verdicts;
    } cases[] = {{1, {true}}, {3, {false, false, true}}};
    for (auto& c : cases) {
        // gtest calls SetUp once for a test and not once for each case, so the loop renews the run
        // itself. The manager and sounds pointers are read again only after SetUp has filled them
        // in.
        resetRun();
        SetUp();
        manager->chances = c.chances;
        // A hint has to have been shown for wrong(true, ...) to have one to repeat.
        uiController::showHint("Mops are for floors");
        step();
        std::vector<bool> verdicts;
        for (int i = 0; i < c.chances; ++i) verdicts.push_back(answerManager::wrong(true, "Bucket"));
        EXPECT_EQ(verdicts, c.verdicts) << c.chances;
        EXPECT_EQ(sounds->times("wrong").size(), static_cast<std::size_t>(c.chances - 1)) << c.chances;
        EXPECT_EQ(count("hud", "hint again"), c.chances - 1) << c.chances;
        EXPECT_TRUE(said("answer", "chose Bucket: wrong (" + std::to_string(c.chances) + " of " +
                                       std::to_string(c.chances) + ")"));
        EXPECT_EQ(count("answer", "failed"), 1);
    }
}

TEST_F(Referee, FailureShowsTheMessageThenTakesAClickAndMovesOnceOneAndAHalfSecondsLater) {
    manager->chances = 1;
    answerManager::failedMessage = "Mop was the right answer.";
    // The wrong answer at 1 s brings the message at 2 s and the click wait at 3 s. The press at
    // 2.5 s falls before the wait and is ignored; the one at 3.5 s hides the message and leads to
    // After at 3.5 + 1.5 = 5 s. The press at 3.8 s falls between click and advance and must not
    // add a second move.
    play({{1, wrong()}, {2.5, press()}, {3.5, press()}, {3.8, press()}}, 7);
    EXPECT_TRUE(near(saidAt("hud", "message: Mop was the right answer."), 2));
    EXPECT_TRUE(near(saidAt("answer", "waiting for a click"), 3));
    EXPECT_TRUE(near(saidAt("hud", "caption hidden"), 3))
        << "the question is reset when the click wait starts";
    EXPECT_TRUE(near(saidAt("hud", "message hidden"), 3.5)) << "the press at 2.5 s came too early";
    EXPECT_TRUE(near(shownAt("After"), 5));
    // shownAt gives -1 for a step that was never shown.
    EXPECT_EQ(shownAt("Later"), -1) << "one advance";
    // The flag and the count are both cleared by the end, so the next question starts with all its
    // chances.
    EXPECT_FALSE(manager->failed);
    EXPECT_EQ(manager->wrongCount, 0);
    // The whole channel is compared, so an extra or repeated line would fail as well.
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"chose Bucket: wrong (1 of 1)", "failed", "waiting for a click"}));
}

TEST_F(Referee, NoMessageWhenItIsEmptyOrTheChatShowsButStillAClick) {
    // The second and third cases differ only in appOpen, and the second and fourth only in the id.
    // Together they show that the message is held back only when application 2 is current and also
    // open.
    struct Case {
        const char* what;
        const char* message;
        int app;
        bool appOpen;
        bool shown;
    } cases[] = {
        {"an empty message", "", 0, false, false},
        {"the chat showing", "Mop", 2, true, false},
        {"the chat used before, now closed", "Mop", 2, false, true},
        {"another application open", "Mop", 0, true, true},
    };
    for (auto& c : cases) {
        // A new run for each case, so that the times in the schedule and in the checks count from
        // its own start.
        resetRun();
        SetUp();
        manager->chances = 1;
        answerManager::failedMessage = c.message;
        appManager::currentAppID = c.app;
        appManager::appOpen = c.appOpen;
        // Without a message the click wait starts one second sooner. The press follows half a
        // second into the wait and the advance 1.5 s later: After appears at 3.5 + 1.5 = 5 s with
        // a message and at 2.5 + 1.5 = 4 s without.
        const double waits = c.shown ? 3 : 2;
        play({{1, wrong()}, {waits + 0.5, press()}}, 6);
        EXPECT_EQ(said("hud", "message: Mop"), c.shown) << c.what;
        EXPECT_TRUE(near(saidAt("answer", "waiting for a click"), waits)) << c.what;
        EXPECT_TRUE(near(shownAt("After"), waits + 0.5 + 1.5)) << c.what;
    }
}

TEST_F(Referee, RightEndsTheQuestionAndMovesOnlyWhenAsked) {
    auto& capsule = object("Player").addComponent<CapsuleCollider>();
    playerController::player = &capsule.gameObject();
    step();
    // From here to the second wrong answer the test disturbs what a right answer must restore:
    // play mode, the player's collider, the caption and question, and the count of wrong answers.
    gameController::PlayingGame(true);
    playerController::isPlayerCollision(false);
    uiController::showAquestion("Which ones?");
    answerManager::wrong(false);
    answerManager::wrong(false);
    // These make sure the state really was disturbed. Without them the checks after right(false)
    // could pass although nothing had been restored.
    ASSERT_TRUE(appManager::mapDisabled);
    ASSERT_FALSE(capsule.enabled());

    answerManager::right(false);
    step();
    EXPECT_EQ(sounds->times("right").size(), 1u);
    EXPECT_FALSE(appManager::mapDisabled);
    EXPECT_FALSE(gameController::PlayingGame());
    EXPECT_EQ(manager->wrongCount, 0);
    EXPECT_TRUE(capsule.enabled());
    EXPECT_TRUE(said("hud", "caption hidden"));
    EXPECT_TRUE(said("hud", "question hidden"));
    EXPECT_EQ(shownAt("After"), -1) << "right(false) leaves the advance to its caller";

    // The question has already ended by now, yet right(true) still advances: the move depends on
    // the argument and not on a question being open.
    answerManager::right(true);
    step();
    EXPECT_GE(shownAt("After"), 0);
}

TEST_F(Referee, OneFailureAtATimeAndARightAnswerMeanwhileNeverMoves) {
    manager->chances = 1;
    answerManager::failedMessage = "Mop";
    // Starts false, so a true value afterwards proves both that the second wrong answer was given
    // and that it returned true.
    bool again = false;
    // The failure alone sets the pace: message at 2 s, click wait at 3 s, press at 3.5 s, After at
    // 5 s. One right answer is placed in each stretch between these points. All four play their
    // sound, but none moves the timeline. Running on to 8 s leaves three seconds in which a late
    // second advance would show.
    play({{1, wrong()},
          {1.2, [&] { again = answerManager::wrong(false, "Broom"); }},
          {1.5, right(true)}, // before the click wait
          {2.5, right(true)}, // while the message shows
          {3.2, right(true)}, // while the click is awaited
          {3.5, press()},
          {4, right(true)}}, // between the click and its advance
         8);
    EXPECT_TRUE(again) << "the question has failed";
    EXPECT_EQ(count("answer", "failed"), 1);
    EXPECT_FALSE(said("answer", "chose Broom: wrong (1 of 1)")) << "not counted";
    EXPECT_EQ(count("hud", "message: Mop"), 1);
    EXPECT_TRUE(near(shownAt("After"), 5));
    EXPECT_EQ(shownAt("Later"), -1) << "no step skipped";
    EXPECT_EQ(sounds->times("right").size(), 4u);
}

TEST_F(Referee, WithoutAnAnswerManagerNothingIsRefereedButTheSoundPlays) {
    manager->gameObject().destroy();
    // A frame passes so that the removal has taken effect before the static functions are called.
    step();
    // With no manager there is no count of chances to use up, so the answer is logged without one
    // and the verdict is false.
    EXPECT_FALSE(answerManager::wrong(true, "Bucket"));
    answerManager::right(true);
    step();
    EXPECT_EQ(sounds->times("right").size(), 1u);
    EXPECT_EQ(shownAt("After"), -1);
    EXPECT_TRUE(said("answer", "chose Bucket: wrong"));
    EXPECT_TRUE(log().contains("the level has no answer manager"));
}

// --- the answer list ---------------------------------------------------------------------------

TEST_F(Referee, TheAnswerListHidesItselfShowsRowsAndHidesOnlyWhenShown) {
    Object* list = nullptr;
    {
        // The scope closes before the first step, so the list has its template row assigned by the
        // time its first frame runs.
        World::Construction scope(world());
        list = &hud_level::element(world(), hud.canvas, "Answers");
        // The row is a template without a parent, switched off so that it isn't seen itself. Its
        // nesting is row, then box, then text, and the child(0) calls further down rely on that
        // order.
        Object& row = hud_level::element(world(), nullptr, "Row");
        row.setActive(false);
        hud_level::animated(hud_level::element(world(), &row, "box"));
        hud_level::text(world(), *row.child(0));
        list->addComponent<answerList>().answer = &row;
    }
    step();
    EXPECT_FALSE(list->activeSelf()) << "hidden before its first frame";
    answerList::hideAnswers();
    // Three seconds is longer than the full hiding sequence, so a hide wrongly started on the
    // hidden list would have been logged by now.
    play({}, 3);
    EXPECT_FALSE(said("answer", "list hidden")) << "a hidden list does nothing";

    answerList::addAnswer("Bucket");
    answerList::addAnswer("Mop");
    ASSERT_TRUE(list->activeSelf());
    ASSERT_EQ(list->childCount(), 2u);
    // Rows are kept in the order they were added, so index 1 is Mop, and child(0) below the row is
    // its animated box.
    Object* box = list->child(1)->child(0);
    EXPECT_EQ(box->child(0)->getComponent<ui::Text>()->text, "Mop");
    EXPECT_TRUE(hud_level::visible(box));
    // The run is already past 3 s and play takes an absolute end time, so the moments below are
    // counted from here.
    const double hiddenAt = now();
    answerList::hideAnswers();
    // Just past the 1.5 s at which the rows go. The next stop, 2.1 s, is just past 1.5 + 0.5 = 2
    // s, so each check sees one stage finished and, here, the next not yet begun.
    play({}, hiddenAt + 1.6);
    EXPECT_FALSE(hud_level::visible(box)) << "rows go out after 1.5 s";
    EXPECT_TRUE(list->activeSelf());
    play({}, hiddenAt + 2.1);
    EXPECT_FALSE(list->activeSelf()) << "the list goes 0.5 s later";
    EXPECT_EQ(list->childCount(), 2u) << "rows stay";
    answerList::clearAnswers();
    // The children are counted after a frame, when clearing has taken effect.
    step();
    EXPECT_EQ(list->childCount(), 0u);
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"listed: Bucket", "listed: Mop", "list hidden", "list cleared"}));
}

// --- the chat reply button ---------------------------------------------------------------------

struct replyCounter : Behaviour {
    ENGINE_BEHAVIOUR(replyCounter)
    std::vector<int> heard;
    // Registers the method by name as a message, which is how the reply reaches an object whose
    // class it doesn't know.
    static void describe(ClassBuilder<replyCounter>& c) { ENGINE_MESSAGES(c, answerPressed); }
    void answerPressed(int id) { heard.push_back(id); }
};

TEST_F(Referee, AReplySendsItsIndexOnce) {
    Object& q = object("question");
    auto& counter = q.addComponent<replyCounter>();
    // The button is wired to the method name "pressed", so the clicks below go through the UI to
    // the component added next.
    Object& b = question_level::button(*hud.canvas, "Reply", nullptr, "pressed");
    auto& reply = b.addComponent<answerButton>();
    reply.question = &q;
    reply.id = 2;
    step();
    for (int i = 0; i < 3; ++i) {
        world().input().clickUi(b.id());
        step();
    }
    // This goes past the button, so its being switched off can't stop the call. The component
    // itself has to remember that it has already sent its index.
    reply.pressed(); // a direct call too
    EXPECT_EQ(counter.heard, std::vector<int>{2});
    EXPECT_FALSE(b.getComponent<ui::Button>()->interactable());
}

} // namespace
