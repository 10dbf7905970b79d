// Multiple choice in its three forms: on a HUD panel, in the phone's chat and in the world, and
// how the world form's presses reach the result record.
#include "flow/gameController.h"
#include "game/QuestionLevel.h"

using namespace engine;
using question_level::QuestionTest;
using step_level::near;

namespace {

// Shared by the three forms of the question. Tests put a question and some follow-up steps on a
// timeline, play presses at set times, and then read the transcripts, the sounds and the moments
// at which steps appeared.
class Choice : public QuestionTest {
protected:
    // Starts each test with an empty result record. Tests that loop over cases call this again
    // after resetRun, so no answer carries over from one case to the next.
    void SetUp() override {
        QuestionTest::SetUp();
        dataControl::makeNewgame();
    }
    Object* live(const std::string& name) { return world().find(name); }
    // Takes the first image found on the button or below it. The button has to be in the world
    // when this is called.
    glm::vec4 imageColour(const std::string& name) {
        return live(name)->getComponentInChildren<ui::Image>()->color;
    }
};

// The panel's buttons follow this order: A is Bucket (0), B is Mop (1), C is Broom (2) and D is
// Sponge (3). Right answers are given by these zero-based indices.
const std::vector<std::string> tools{"Bucket", "Mop", "Broom", "Sponge"};

// --- on a panel --------------------------------------------------------------------------------

TEST_F(Choice, PanelWritesItsAnswersAndTheFailureMessage) {
    // Each right answer is written with a comma and a space after it, then comes the ending with
    // its own leading space, hence the double space. With pictures there are no names to list, the
    // buttons stay blank, and the options are reported by button name.
    struct Case {
        bool pictures;
        const char* message;
        const char* secondButton;
    } cases[] = {{false, "Mop, Sponge,  was the right answer.", "Mop"}, {true, " was the right answer.", ""}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        timeline({{"Quiz", panel(tools, {1, 3}, [&](multiChoice& q) {
                       q.useImagesInsteadOfAnswers = c.pictures;
                       q.hint = true;
                       q.hintText = "Think of the floor";
                   })}});
        step();
        EXPECT_EQ(answerManager::failedMessage, c.message);
        EXPECT_EQ(live("B")->getComponentInChildren<ui::Text>()->text, c.secondButton);
        EXPECT_TRUE(gameController::PlayingGame());
        EXPECT_TRUE(said("hud", "caption: Which ones?"));
        EXPECT_TRUE(said("hud", "hint: Think of the floor"));
        EXPECT_TRUE(
            said("answer", c.pictures ? "options: A, B, C, D" : "options: Bucket, Mop, Broom, Sponge"));
    }
}

TEST_F(Choice, PanelPassesOnItsLastRightPressHalfASecondLaterEvenOneButtonTwice) {
    // The panel counts right presses and does not check that they are different buttons. Two right
    // answers are wanted, so pressing B twice passes just as B and D do.
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {{"B", "D"}, {"B", "B"}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        timeline({{"Quiz", panel(tools, {1, 3})}, {"After", {}}, {"Later", {}}});
        // Fetched while the panel is live and kept as a reference, because the object may be gone
        // when it is tested further down.
        ObjectRef panelObject;
        // Times run from the start of the timeline, and a later play carries on where the last one
        // stopped: this one ends at 1.7 s, the next goes on to 3 s. Stopping here catches the
        // buttons coloured while the next step is still to come.
        play({{0.5, [&] { panelObject = live("Panel"); }}, {1, tap(c.first)}, {1.5, tap(c.second)}}, 1.7);
        EXPECT_EQ(imageColour(c.first), choices::blue);
        EXPECT_EQ(live(c.first)->getComponentInChildren<ui::Text>()->color, choices::white);
        EXPECT_EQ(shownAt("After"), -1);
        // Both presses fall between the last right one at 1.5 s and the move at 2 s. Neither may
        // add a sound or an answer line, or advance the timeline a second time.
        play({{1.8, tap("A")}, {1.9, tap("D")}}, 3);
        EXPECT_TRUE(near(shownAt("After"), 2)) << c.second;
        EXPECT_EQ(shownAt("Later"), -1);
        EXPECT_FALSE(panelObject && panelObject->activeSelf()) << "the panel goes with next";
        EXPECT_EQ(sounds->times("right").size(), 1u);
        EXPECT_TRUE(sounds->times("wrong").empty()) << "presses after the pass change nothing";
        const std::string second = c.second[0] == 'B' ? "Mop" : "Sponge";
        EXPECT_EQ(transcript("answer"),
                  (std::vector<std::string>{"options: Bucket, Mop, Broom, Sponge", "chose Mop: right",
                                            "chose " + second + ": right", "options hidden"}));
    }
}

TEST_F(Choice, PanelFailsOnItsLastChanceAndTakesNoMorePresses) {
    // With three chances, the wrong presses at 1, 1.5 and 2 s use them up. The panel goes and the
    // message comes at 3 s. The click at 4.5 s then moves the timeline on 1.5 s later, at 6 s.
    timeline({{"Quiz", panel(tools, {1})}, {"After", {}}, {"Later", {}}});
    ObjectRef panelObject;
    play({{0.5, [&] { panelObject = live("Panel"); }},
          {1, tap("A")},
          {1.5, tap("C")},
          {2, tap("A")}, // the same wrong button counts again
          {2.5, tap("B")},
          {2.6, tap("D")}},
         2.9);
    EXPECT_EQ(imageColour("A"), choices::red);
    // B is the right answer, so without the lock after the failure it would have turned blue.
    EXPECT_NE(imageColour("B"), choices::blue) << "a press after the failure changes nothing";
    EXPECT_TRUE(panelObject->activeSelf());
    play({}, 3.1);
    EXPECT_FALSE(panelObject->activeSelf()) << "the panel goes 1 s after the failure";
    EXPECT_EQ(sounds->times("wrong").size(), 3u) << "two from the answer manager, one for the failure";
    EXPECT_TRUE(sounds->times("right").empty());
    EXPECT_TRUE(near(saidAt("hud", "message: Mop,  was the right answer."), 3));
    play({{4.5, press()}}, 8);
    EXPECT_TRUE(near(shownAt("After"), 6));
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"options: Bucket, Mop, Broom, Sponge", "chose Bucket: wrong (1 of 3)",
                                        "chose Broom: wrong (2 of 3)", "chose Bucket: wrong (3 of 3)",
                                        "failed", "options hidden", "waiting for a click"}));
}

TEST_F(Choice, PanelSkipsAndLogsWhatItLacks) {
    // Three answers but four buttons; right answer 5 has no button; a press with nothing selected.
    timeline({{"Quiz", panel({"Bucket", "Mop", "Broom"}, {1, 5},
                             [](multiChoice& q) {
                                 // A fourth button for three answers: its index 3 has no text to
                                 // show, which must be logged and must not stop the set-up.
                                 question_level::button(q.gameObject(), "Extra", &q.gameObject(), "pressed");
                             })},
              {"After", {}}});
    step();
    EXPECT_EQ(answerManager::failedMessage, "Mop,  was the right answer.");
    EXPECT_TRUE(log().contains("button 3 (Extra) has no answer text"));
    auto* q = world().findObjectsOfType<multiChoice>().front();
    // The handler finds out which button was pressed from the current selection, so clearing that
    // leaves it with nothing to check.
    ui::EventSystem::current()->setSelectedGameObject(nullptr);
    q->pressed();
    EXPECT_TRUE(log().contains("no UI element is selected"));
    // Index 5 has no button to colour but still counts towards the two right answers. Index 1 then
    // completes them, and the step moves on.
    q->checkAnswer(5);
    q->checkAnswer(1);
    play({}, 1);
    EXPECT_TRUE(log().contains("right answer 5 has no button"));
    EXPECT_GE(shownAt("After"), 0) << "both right answers counted";
}

// --- in the chat -------------------------------------------------------------------------------

TEST_F(Choice, ChatOffersRepliesAndEachRightReplyCallsRight) {
    timeline({{"Ask", chatQuestion({"Bucket", "Mop", "Broom"}, {1, 2})}, {"After", {}}, {"Later", {}}});
    // One wrong reply, then one of the two right ones, so the question is still open when the chat
    // is examined.
    play({{1, reply("Bucket")}, {1.5, reply("Mop")}}, 1.6);
    Object* q = roy->findChild("question");
    ASSERT_NE(q, nullptr);
    // The chat's children are the question, the replies in the order of the answers, and the
    // spacer. Child 1 is therefore Bucket and child 2 is Mop in the colour checks below.
    EXPECT_EQ(q->findChild("Question bubble")->child(0)->getComponent<ui::Text>()->text,
              "What do we use on the floor?");
    ASSERT_EQ(roy->childCount(), 5u) << "question, three replies, spacer";
    EXPECT_EQ(roy->child(4)->name(), "spacer");
    EXPECT_TRUE(appManager::lockHomeButton);
    EXPECT_EQ(appManager::currentAppID, 2);
    EXPECT_TRUE(appManager::appOpen);
    // In the chat each right answer stands on a line of its own, unlike the panel's single
    // sentence.
    EXPECT_EQ(answerManager::failedMessage, "Correct answer:\nMop\nBroom\n");
    EXPECT_EQ(manager->wrongCount, 0) << "the right reply reset the count";
    EXPECT_EQ(roy->child(2)->getComponent<ui::Image>()->color, choices::blue);
    EXPECT_EQ(roy->child(1)->getComponent<ui::Image>()->color, choices::red);

    // Broom at 2 s completes the answer. One second later the question and the first right reply
    // are posted, the second reply follows after 0.25 s, and the question is gone at 3.5 s.
    play({{2, reply("Broom")}}, 5);
    EXPECT_EQ(sounds->times("right").size(), 2u) << "once per right reply";
    EXPECT_TRUE(near(sounds->times("pop").at(0), 3));
    EXPECT_TRUE(near(saidAt("chat", "Roy: What do we use on the floor?"), 3));
    EXPECT_TRUE(near(saidAt("chat", "you: Mop"), 3));
    EXPECT_TRUE(near(saidAt("chat", "you: Broom"), 3.25));
    EXPECT_TRUE(near(shownAt("After"), 3.5 + step_level::frame)) << "the frame after the question goes";
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_EQ(roy->findChild("question"), nullptr);
    EXPECT_EQ(roy->findChild("Reply"), nullptr) << "replies removed";
}

TEST_F(Choice, ChatFailurePostsTheRightRepliesAndMovesOnceAtTheClick) {
    // The right answer is listed twice, so it is also posted twice and appears on two lines of the
    // failure message.
    timeline({{"Ask", chatQuestion(tools, {1, 1})}, {"After", {}}, {"Later", {}}});
    // A reply can be sent once, so the second Bucket uses up no chance, in contrast to the panel.
    // The three failures are Bucket at 0.5 s, Broom at 1.5 s and Sponge at 2 s.
    play({{0.5, reply("Bucket")},
          {1, reply("Bucket")}, // sent once
          {1.5, reply("Broom")},
          {2, reply("Sponge")},
          {2.5, reply("Mop")}}, // the question is over
         3.9);
    EXPECT_TRUE(sounds->times("right").empty());
    EXPECT_EQ(sounds->times("wrong").size(), 3u) << "two from the answer manager, one for the failure";
    EXPECT_TRUE(near(saidAt("chat", "Roy: What do we use on the floor?"), 3));
    EXPECT_TRUE(near(saidAt("chat", "you: Mop"), 3));
    auto chatLines = transcript("chat");
    EXPECT_EQ(chatLines,
              (std::vector<std::string>{"Roy: What do we use on the floor?", "you: Mop", "you: Mop"}));
    EXPECT_FALSE(said("hud", "message: Correct answer:\nMop\nMop\n")) << "not while the chat shows";
    EXPECT_TRUE(near(saidAt("answer", "waiting for a click"), 3));
    EXPECT_EQ(shownAt("After"), -1) << "the question went at 3.5 s, but the step waits for the click";
    // The click at 4 s moves the timeline at 5.5 s, the same 1.5 s wait as after a failed panel.
    // Playing on to 8 s would show a second advance if there were one.
    play({{4, press()}}, 8);
    EXPECT_TRUE(near(shownAt("After"), 5.5));
    EXPECT_EQ(shownAt("Later"), -1) << "one advance";
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"question: What do we use on the floor?",
                                        "options: Bucket, Mop, Broom, Sponge", "chose Bucket: wrong (1 of 3)",
                                        "chose Broom: wrong (2 of 3)", "chose Sponge: wrong (3 of 3)",
                                        "failed", "waiting for a click", "options hidden"}));
}

TEST_F(Choice, ChatFinishesOnceWhenTheFailingReplyAlsoCompletesTheCount) {
    // With one chance and no right answers, the first reply is a failure while the count of right
    // replies, 0 of 0, is complete too. Both ways of finishing apply at once, and the question
    // must be posted once and move on once.
    manager->chances = 1;
    timeline({{"Ask", chatQuestion({"Bucket", "Mop"}, {})}, {"After", {}}});
    play({{0.5, reply("Bucket")}, {3, press()}}, 6);
    EXPECT_EQ(transcript("chat"), std::vector<std::string>{"Roy: What do we use on the floor?"});
    EXPECT_EQ(sounds->times("pop").size(), 1u);
    EXPECT_TRUE(near(shownAt("After"), 4.5));
}

// --- in the world ------------------------------------------------------------------------------

TEST_F(Choice, WorldOptionsRecordEveryPressUntilTheRightOne) {
    struct Case {
        // The right option is a zero-based index, while the record stores pressed options counted
        // from 1, in the order pressed and filled up with zeros. With option 1 right, Broom and
        // then Mop gives 3, 2, 0.
        std::size_t correct;
        std::vector<std::string> presses;
        std::vector<std::int32_t> recorded;
        // Whether the question counts as right: finding the right option after a wrong one still
        // records false.
        bool right;
        std::size_t wrongs; // wrong options explained
    } cases[] = {
        {2, {"Bucket", "Mop", "Broom"}, {1, 2, 3}, false, 2},
        {0, {"Bucket"}, {1, 0, 0}, true, 0},
        {1, {"Broom", "Broom", "Mop"}, {3, 2, 0}, false, 1}, // an option takes one press
    };
    for (auto& c : cases) {
        resetRun();
        SetUp();
        // The character has to exist before the question, since she speaks the explanations of
        // wrong options.
        step_level::character("Ann");
        timeline({{"Pick", worldQuestion({"Bucket", "Mop", "Broom"}, c.correct)}, {"After", {}}});
        std::vector<step_level::Cue> cues;
        for (std::size_t i = 0; i < c.presses.size(); ++i) cues.push_back({0.5 + 0.5 * i, tap(c.presses[i])});
        // The last press comes at 0.5 s times the number of presses, and the move 0.5 s after it.
        // Three presses end at 1.5 s, so stopping at 1.8 s leaves the options in the world for the
        // button check below.
        play(cues, 0.3 + 0.5 * c.presses.size()); // before the step moves on
        ASSERT_EQ(dataControl::saveData->answers.size(), 1u) << c.correct;
        EXPECT_EQ(dataControl::saveData->answers[0], c.recorded) << c.correct;
        EXPECT_EQ(dataControl::saveData->results[0], c.right) << c.correct;
        EXPECT_TRUE(log().hasLine("> Saved question 1"));
        EXPECT_TRUE(log().hasLine("stats 3"));
        EXPECT_EQ(sounds->times("wrong").size(), c.wrongs) << c.correct;
        EXPECT_EQ(transcript("speech").size(), c.wrongs) << "Ann explains each wrong option once";
        EXPECT_FALSE(live(c.presses.back())->getComponent<ui::Button>()->interactable());
    }
    // These two read the transcripts of the last case, where Broom was the wrong option pressed.
    EXPECT_TRUE(said("speech", "Ann: not-that-Broom"));
    EXPECT_TRUE(said("answer", "options: Bucket, Mop, Broom"));
}

TEST_F(Choice, WorldQuestionMovesHalfASecondAfterTheRightOptionAndIgnoresTheRest) {
    step_level::character("Ann");
    timeline({{"Pick", worldQuestion({"Bucket", "Mop", "Broom"}, 0)}, {"After", {}}, {"Later", {}}});
    ObjectRef options;
    // Mop at 1.2 s falls between the right press at 1 s and the move at 1.5 s. It must leave no
    // sound, no speech and no entry in the record.
    play({{0.5, [&] { options = live("Options"); }}, {1, tap("Bucket")}, {1.2, tap("Mop")}}, 3);
    EXPECT_TRUE(near(shownAt("After"), 1.5));
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_TRUE(sounds->times("wrong").empty()) << "the other option changed nothing";
    EXPECT_TRUE(transcript("speech").empty());
    EXPECT_EQ(dataControl::saveData->answers, (std::vector<std::vector<std::int32_t>>{{1, 0, 0}}));
    EXPECT_EQ(transcript("answer"), (std::vector<std::string>{"options: Bucket, Mop, Broom",
                                                              "chose Bucket: right", "options hidden"}));
    EXPECT_FALSE(options && options->activeInHierarchy());
}

// --- the result record -------------------------------------------------------------------------

TEST_F(Choice, TheRecordKeepsACopyOfEachAnswerAndItsVerdict) {
    // The number is the zero-based right option and the entries count from 1, so a first entry of
    // 2 matches 1. In the second case the matching 2 comes after a wrong 3 and does not save the
    // verdict. An answer with no press at all, just zeros, counts as right.
    struct Case {
        std::vector<std::int32_t> answer;
        std::int32_t num;
        bool right;
    } cases[] = {{{2, 0, 0}, 1, true}, {{3, 2, 0}, 1, false}, {{0, 0}, 0, true}};
    for (auto& c : cases) {
        EXPECT_EQ(dataControl::getResult(c.answer, c.num), c.right);
        auto array = c.answer;
        dataControl::addAnswer(array, c.num);
        // Overwrites the caller's array after it was handed over. The record must still hold the
        // old numbers, which shows that it keeps its own copy.
        array.assign(array.size(), 9);
    }
    ASSERT_EQ(dataControl::saveData->answers.size(), 3u);
    EXPECT_EQ(dataControl::saveData->answers[0], (std::vector<std::int32_t>{2, 0, 0}));
    EXPECT_EQ(dataControl::saveData->results, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(log().hasLine("> Saved question 3"));
    EXPECT_TRUE(log().hasLine("question 2: [3, 2, 0] wrong"));

    // Without a record, adding an answer is logged and otherwise has no effect that the caller
    // must handle.
    dataControl::saveData.reset();
    dataControl::addAnswer({1}, 1);
    EXPECT_TRUE(log().contains("there is no result record"));
}

} // namespace
