// Numeric questions answered on the phone's calculator: asked aloud by a character
// (askQuestion) and at a map destination (doMathAtLocation).
#include "assessment/askQuestion.h"
#include "assessment/doMathAtLocation.h"
#include "engine/Camera.h"
#include "flow/gameController.h"
#include "game/QuestionLevel.h"
#include "phone/goLocation.h"

using namespace engine;
using question_level::QuestionTest;
using step_level::near;

namespace {

// Each test builds a timeline of steps, lets play() run it to a given time while timed actions
// type on the calculator, then checks the transcript and when each step was shown. Times count
// from the start of the run, so a second play() continues the first. asking() configures the step
// under test and enter() makes the typing action.
class Numeric : public QuestionTest {
protected:
    step_level::Character ann;
    Camera* annCam = nullptr;

    void SetUp() override {
        QuestionTest::SetUp();
        ann = step_level::character("Ann");
        // The camera is added under Ann's root after character() has built her, because the
        // question looks for the avatar on the first child and the camera on the second. Both the
        // component and its object start switched off, so isActiveAndEnabled() later proves that
        // the question turned on both.
        Object& cam = object("Ann cam", {0, 1.6f, 1}, ann.root);
        annCam = &cam.addComponent<Camera>();
        annCam->setEnabled(false);
        cam.setActive(false);
    }

    // A step asking for 12.5 (square metres) with one reply of each kind.
    static std::function<void(Object&)> asking(std::function<void(askQuestion&)> more = {}) {
        // `more` is copied into the closure because the step is built after asking() has returned.
        // It runs last, so a test can override the defaults, and it is tested first because
        // calling an empty std::function throws.
        return [more](Object& step) {
            auto& q = step.addComponent<askQuestion>();
            q.question = "How big is the floor?";
            q.answer = 12.5f;
            q.questionerName = "Ann";
            q.meters = q.squared = true;
            q.rightReplies = {"Cool"};
            q.wrongReplies = {"Try again"};
            if (more) more(q);
        };
    }
    // The learner types `keys` on the calculator and presses OK.
    std::function<void()> enter(const std::string& keys) {
        return [this, keys] { calculator_level::press(*calculator, keys + "=K"); };
    }
};

TEST_F(Numeric, SentencesFollowTheFormatFlags) {
    // The rows also fix which flag wins: cubed beats squared and meters beats millimeters. The
    // conversion multiplies before printing, so 1.2 with 1000 gives 1200mm. Dollars drop the cents
    // and put the minus sign before the $, while useNumberFormatting keeps two decimals. An
    // unformatted number keeps seven significant digits, hence the exponent for 12345678.
    struct Case {
        float n;
        std::function<void(askQuestion&)> flags;
        const char* sentence;
    } cases[] = {
        {12.5f, [](askQuestion& q) { q.meters = q.squared = true; }, "12.5m©. Cool"},
        {1.2f, [](askQuestion& q) { q.millimeters = true, q.conversion = 1000; }, "1200mm. Cool"},
        {1250, [](askQuestion& q) { q.dolars = true; }, "$1,250. Cool"},
        {-1250.4f, [](askQuestion& q) { q.dolars = true; }, "-$1,250. Cool"},
        {1234.5f, [](askQuestion& q) { q.useNumberFormatting = q.hours = true; }, "1,234.50 hours. Cool"},
        {2, [](askQuestion& q) { q.watts = q.cubed = q.squared = true; }, "2w®. Cool"},
        {12345678, [](askQuestion&) {}, "1.234568E+07. Cool"},
        {0.25f, [](askQuestion& q) { q.meters = q.millimeters = true; }, "0.25m. Cool"},
    };
    for (auto& c : cases) {
        // A new question for each row keeps one row's flags out of the next; sentence() needs no
        // scene object, only the fields.
        askQuestion q;
        c.flags(q);
        EXPECT_EQ(q.sentence(c.n, "Cool"), c.sentence);
    }
}

TEST_F(Numeric, ARightNumberIsAnsweredAloudAndTheReplyMovesOn) {
    timeline({{"Ask", asking()}, {"After", {}}, {"Later", {}}});
    play({}, 0.1);
    // The failure message is prepared when the question starts, before any number is entered. It
    // has two spaces because the sentence with an empty reply already ends in one.
    EXPECT_EQ(answerManager::failedMessage, "12.5m©.  was the right answer.");
    EXPECT_TRUE(ann.flag("talking"));
    EXPECT_TRUE(annCam->isActiveAndEnabled());
    EXPECT_EQ(gameController::activeView.get(), annCam);
    EXPECT_TRUE(appManager::mapDisabled);
    play({}, 1.1);
    EXPECT_TRUE(near(saidAt("hud", "question: How big is the floor?"), 0.5));
    EXPECT_TRUE(calculator->shown()) << "the calculator opens 0.5 s after the question";
    // "12.50" is reported as 12.5, so the number is compared by value and not by its text.
    play({{1.5, enter("12.50")}}, 3);
    EXPECT_TRUE(said("answer", "chose 12.5: right"));
    EXPECT_TRUE(said("speech", "Ann: \"12.5m©. Cool\""));
    EXPECT_TRUE(near(shownAt("generated reply"), 1.5));
    // The line is spoken for 0.25 s and the wait adds 0.5 s, so the next step comes 0.75 s and one
    // frame after OK.
    EXPECT_TRUE(near(shownAt("After"), 1.5 + 0.25 + 0.5 + step_level::frame))
        << "the generated reply moves on 0.5 s after its line";
    // One answer must move the timeline exactly one step; a second move would have shown "Later".
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_EQ(sounds->times("right").size(), 1u);
    EXPECT_FALSE(uiController::UIopen) << "right(false) ended the question";
    // onCalc is static and outlives the step, so a finished question must leave no subscriber that
    // could answer for the next one.
    EXPECT_TRUE(Calculator::onCalc.empty());
}

TEST_F(Numeric, AWrongNumberIsRepliedToAndAskedAgain) {
    timeline({{"Ask", asking([](askQuestion& q) { q.dontUseRightReply = true; })}, {"After", {}}});
    // 12.49 is only 0.01 off, which shows that a near miss counts as wrong. The reply quotes the
    // number typed, with the question's own units.
    play({{1.5, enter("12.49")}}, 1.6);
    EXPECT_TRUE(said("answer", "chose 12.49: wrong (1 of 3)"));
    EXPECT_TRUE(said("hud", "question: 12.49m©. Try again"));
    EXPECT_TRUE(ann.flag("talking"));
    EXPECT_FALSE(calculator->shown()) << "OK slid the calculator out";
    // The wrong number at 1.5 brings the question back at 4.0 and the calculator at 4.5, so 4.6 is
    // just late enough to see both.
    play({}, 4.6);
    auto questions = transcript("hud");
    EXPECT_EQ(std::count(questions.begin(), questions.end(), "question: How big is the floor?"), 2)
        << "asked again 2.5 s after the wrong number";
    EXPECT_TRUE(calculator->shown()) << "and the calculator opened again";
    play({{4.7, enter("12.5")}}, 4.8);
    EXPECT_TRUE(near(shownAt("After"), 4.7)) << "without a reply, a right number moves on at once";
    EXPECT_EQ(shownAt("generated reply"), -1);
}

TEST_F(Numeric, TheLastWrongNumberFailsAndLaterNumbersAreIgnored) {
    timeline({{"Ask", asking()}, {"After", {}}, {"Later", {}}});
    // The third wrong number uses up the chances, so the right one typed at 9 must change nothing.
    play({{1.2, enter("1")}, {4, enter("2")}, {7, enter("3")}, {9, enter("12.5")}}, 9.5);
    EXPECT_TRUE(said("answer", "chose 3: wrong (3 of 3)"));
    EXPECT_TRUE(said("hud", "message: 12.5m©.  was the right answer."));
    EXPECT_FALSE(said("answer", "chose 12.5: right"));
    EXPECT_FALSE(ann.flag("talking"));
    // After a failure the timeline waits for a press, then moves on 1.5 s later, and by one step
    // only.
    play({{10, press()}}, 12);
    EXPECT_TRUE(near(shownAt("After"), 11.5));
    EXPECT_EQ(shownAt("Later"), -1);
}

TEST_F(Numeric, AMissingQuestionerAvatarOrCameraOrEmptyRepliesAreNoCrash) {
    struct Case {
        const char* questioner;
        const char* logged;
    } cases[] = {{"Nobody", "no questioner \"Nobody\""},
                 {"Bare", "the questioner Bare has no animated avatar as its first child"},
                 {"Bare", "the questioner Bare has no camera on its second child"}};
    // Each row needs a fresh run, since the questioner is looked up anew. "Bare" has no children
    // at all, so one set-up produces both of its log lines and they are checked in turn.
    for (auto& c : cases) {
        resetRun();
        SetUp();
        object("Bare");
        timeline({{"Ask", asking([&](askQuestion& q) {
                       q.questionerName = c.questioner;
                       q.rightReplies.clear();
                   })},
                  {"After", {}}});
        play({{1.5, enter("12.5")}}, 3);
        EXPECT_TRUE(log().contains(c.logged)) << c.logged;
        EXPECT_TRUE(said("speech", std::string(c.questioner) + ": \"12.5m©. \"")) << "an empty reply";
        // shownAt() gives -1 for a step that never appeared, so this only asks that the timeline
        // got past the question.
        EXPECT_GE(shownAt("After"), 0);
    }
}

// --- at a map destination ----------------------------------------------------------------------

class Location : public Numeric {
protected:
    doMathAtLocation* task = nullptr;
    Camera* gameCam = nullptr;
    Camera* taskCam = nullptr;

    void SetUp() override {
        Numeric::SetUp();
        // The scope holds back the components' hooks until the cameras, the answer and the task's
        // child camera are all in place.
        World::Construction scope(world());
        Object& main = object("Main Camera");
        gameCam = &main.addComponent<Camera>();
        gameController::gameCamera = &main;
        Object& place = object("Desk", {5, 0, 5});
        task = &place.addComponent<doMathAtLocation>();
        task->answer = 12.5f;
        taskCam = &object("Camera", {5, 2, 3}, &place).addComponent<Camera>();
        taskCam->setEnabled(false);
    }
    std::function<void()> arrive(glm::vec3 at) {
        // Raising the event directly stands in for a walk, so a test can choose the exact arrival
        // point.
        return [at] { goLocation::onArrive.invoke(at); };
    }
    std::function<void()> activate() {
        return [this] { task->gameObject().sendMessage("activate"); };
    }
};

TEST_F(Location, StartsOnArrivalAndARightNumberMovesOn) {
    timeline({{"Go", {}}, {"After", {}}, {"Later", {}}});
    answerManager::failedMessage = "the question before";
    // The desk is at x = 5, so 6.5 is 1.5 units away and ignored, while 6.4 below is 1.4 away and
    // accepted. The second "activate" and the second arrival check that repeats add no extra
    // listener.
    play({{0.5, activate()}, {0.6, activate()}, {1, arrive({6.5f, 0, 5})}}, 1.5);
    EXPECT_FALSE(calculator->shown()) << "an arrival 1.5 units away is someone else's";
    EXPECT_TRUE(gameCam->isActiveAndEnabled());
    play({{2, arrive({6.4f, 0, 5})}, {2.1, arrive({5, 0, 5})}}, 3);
    EXPECT_TRUE(calculator->shown());
    EXPECT_FALSE(gameCam->enabled());
    EXPECT_TRUE(taskCam->isActiveAndEnabled());
    EXPECT_EQ(answerManager::failedMessage, "12.5 was the right answer.");
    play({{3.5, enter("4")}}, 3.6);
    EXPECT_EQ(manager->wrongCount, 1) << "told \"activate\" twice, it still counts one OK once";
    EXPECT_FALSE(calculator->shown());
    // Looking at 6.4 and again at 6.6 brackets the calculator's return, so opening too early fails
    // as well as too late.
    play({}, 6.4);
    EXPECT_FALSE(calculator->shown());
    play({}, 6.6);
    EXPECT_TRUE(calculator->shown()) << "the calculator opens again 2.5 s after a wrong number";
    play({{7, enter("12.5")}}, 7.5);
    EXPECT_TRUE(near(shownAt("After"), 7));
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_TRUE(said("answer", "chose 12.5: right"));
}

TEST_F(Location, AFailedTaskIgnoresLaterNumbers) {
    // With one chance the first wrong number already fails the task. Its message follows 1 s
    // later, at 3, and the right number at 3.5 comes too late.
    manager->chances = 1;
    timeline({{"Go", {}}, {"After", {}}, {"Later", {}}});
    play({{0.5, activate()}, {1, arrive({5, 0, 5})}, {2, enter("4")}, {3.5, enter("12.5")}}, 4);
    EXPECT_TRUE(near(saidAt("hud", "message: 12.5 was the right answer."), 3));
    EXPECT_FALSE(said("answer", "chose 12.5: right"));
    // Nothing moves on until the press at 4.5; "After" then follows 1.5 s later, at 6.
    EXPECT_EQ(shownAt("After"), -1);
    play({{4.5, press()}}, 7);
    EXPECT_TRUE(near(shownAt("After"), 6));
    EXPECT_EQ(shownAt("Later"), -1);
}

} // namespace
