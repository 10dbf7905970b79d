// Speech lines: the speaking flag, advancing after the line, removal mid-line, characters chosen
// by the timeline, the speech controller and the chat speaker enumerations.
#include "StepLevel.h"
#include "characters/speechController.h"
#include "characters/speechScript.h"
#include "common/Fixture.h"
#include "engine/ui/PanelAnimation.h"
#include "phone/appManager.h"
#include "phone/sendChatMessages.h"
#include "phone/setChatter.h"

using namespace engine;
using step_level::character;
using step_level::clip;
using step_level::timeline;
using testing_support::EngineTest;

namespace {

// Plays speech steps on a small timeline and checks what they leave behind at chosen times. The
// fixture turns a list of line descriptions into step templates, runs the first frame and only
// then starts counting timeline moves. Tests advance to absolute times and read the static
// speaking flag, the transcript and the current scene. Tests that loop over variants reset the run
// and the move counter before building the next level. The remaining tests start speech
// controllers with and without a current app, and compare the speaker enumerations without a
// level.
struct Line {
    speechScript::speaker who = speechScript::Roy;
    const char* clipId = "welcome";
    float length = 2;
    bool waitForSpeech = true;
    bool continueAfterSpeech = false;
};

class SpeechTest : public EngineTest {
protected:
    // Steps "Line 0".. carrying the lines, then "Rest" and "After" with nothing; the timeline
    // shows the first line in the first frame (at time 0).
    void play(const std::vector<Line>& lines) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < lines.size(); ++i) names.push_back("Line " + std::to_string(i));
        names.insert(names.end(), {"Rest", "After"});
        timeline(names, [&](int i, Object& t) {
            // The callback also runs for "Rest" and "After", which have no entry in lines;
            // indexing without this return would read past the end.
            if (i >= static_cast<int>(lines.size())) return;
            const Line& l = lines[i];
            auto& s = t.addComponent<speechScript>();
            s.characterSpeaking = l.who;
            // A null clipId leaves the speech unset, which is how a test asks for a line without a
            // clip. It must not reach clip(), which would build a string from the null pointer.
            if (l.clipId) s.speech = clip(l.clipId, l.length);
            s.waitForSpeech = l.waitForSpeech;
            s.continueAfterSpeech = l.continueAfterSpeech;
        });
        // The first frame runs before the subscription, so showing the first line is not counted
        // in moves.
        step();
        timeLineController::tmUpdate.subscribe(SubscriberKey{{}, &moves, {}}, [this] { ++moves; });
    }
    // Steps on to `t` seconds after the first line was shown.
    void until(float t) { advance(t - now()); }
    // A plain fixture member, so tests that call play() more than once set it back to 0
    // themselves.
    int moves = 0;
};

// The sound starts at 0.25 s and lasts 2 s, so the checks at 0.2, 1, 2.2 and 2.35 s bracket both
// its start and its end at 2.25 s. Without waitForSpeech the clip plays just the same, but the
// flag stays down.
TEST_F(SpeechTest, IsSpeakingHoldsFromTheStartUntilTheClipEndsOnlyWithWaitForSpeech) {
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        engine::resetRun();
        moves = 0;
        auto roy = character("Roy");
        play({{.waitForSpeech = wait}});
        EXPECT_EQ(speechScript::isSpeaking, wait) << "set when the step starts";
        until(0.2f);
        EXPECT_FALSE(roy.audio().isPlaying()) << "the line starts 0.25 s after the step";
        until(1);
        EXPECT_TRUE(roy.audio().isPlaying());
        EXPECT_EQ(speechScript::isSpeaking, wait);
        until(2.2f);
        EXPECT_EQ(speechScript::isSpeaking, wait);
        until(2.35f);
        EXPECT_FALSE(speechScript::isSpeaking) << "the 2 s clip ended at 2.25 s";
        EXPECT_EQ(speechScript::character.get(), roy.root);
        // The live copy has to be asked, because the template of the same name is inactive and
        // never runs.
        EXPECT_EQ(step_level::liveStep("Line 0")->getComponent<speechScript>()->audio.get(), &roy.audio());
    }
}

TEST_F(SpeechTest, EachLineIsWrittenToTheTranscriptWithItsSpeaker) {
    character("Roy");
    play({{.clipId = "welcome"}});
    until(0.2f);
    EXPECT_FALSE(world().transcript().contains("speech", "Roy"));
    until(0.3f);
    // Asserted rather than expected, because the next line calls back(), which needs a non-empty
    // transcript. That line also relies on the speech entry being the latest one.
    ASSERT_TRUE(world().transcript().contains("speech", "Roy: welcome"));
    EXPECT_NEAR(world().transcript().lines().back().time, 0.25, 0.02);
}

// The advance is due at 0.25 + 2 + 0.5 = 2.75 s, between the checks at 2.7 and 2.8 s. Running on
// to 8 s shows that the silent step reached does not advance again.
TEST_F(SpeechTest, ContinueAfterSpeechAdvancesOnceHalfASecondAfterTheClip) {
    for (bool advances : {true, false}) {
        SCOPED_TRACE(advances);
        engine::resetRun();
        moves = 0;
        character("Roy");
        play({{.continueAfterSpeech = advances}});
        until(2.7f);
        EXPECT_EQ(timeLineController::currentScene, 0);
        until(2.8f);
        EXPECT_EQ(timeLineController::currentScene, advances ? 1 : 0);
        until(8);
        EXPECT_EQ(timeLineController::currentScene, advances ? 1 : 0);
        EXPECT_EQ(moves, advances ? 1 : 0);
    }
}

TEST_F(SpeechTest, RemovingTheStepMidLineClearsIsSpeakingAndNeverAdvances) {
    auto roy = character("Roy");
    play({{.continueAfterSpeech = true}});
    until(1);
    ASSERT_TRUE(speechScript::isSpeaking);
    // The jump comes at 1 s, well before the advance due at 2.75 s, so the wait until 8 s would
    // expose one that outlived its step.
    timeLineController::goTo(timeLineController::getSceneId("After"));
    step();
    EXPECT_FALSE(speechScript::isSpeaking) << "cleared when the step goes, at the end of the move's frame";
    EXPECT_TRUE(roy.audio().isPlaying()) << "the character's clip plays on";
    until(8);
    EXPECT_EQ(timeLineController::currentScene, timeLineController::getSceneId("After"));
    EXPECT_EQ(moves, 1) << "only the jump moved the timeline";
}

TEST_F(SpeechTest, CharacterChosenByTheTimelineIsUsedOnceAndCleared) {
    auto player = character("Player");
    auto roy = character("Roy");
    // Both statics are set before play(), because the first frame already uses up the choice.
    speechScript::timeLineControlled = true;
    speechScript::character = player.root;
    play({{.who = speechScript::Roy, .clipId = "first", .length = 1},
          {.who = speechScript::Roy, .clipId = "second"}});
    EXPECT_FALSE(speechScript::timeLineControlled) << "cleared when the step starts";
    until(0.3f);
    EXPECT_TRUE(world().transcript().contains("speech", "Player: first"));
    EXPECT_FALSE(roy.audio().isPlaying());
    // Moves on at 0.3 s while the first clip, due to end at 1.25 s, is still playing.
    timeLineController::moveNext();
    step();
    // Relative to now, because the 0.25 s start delay counts from the second step, not from time
    // 0.
    until(now() + 0.3f);
    EXPECT_TRUE(world().transcript().contains("speech", "Roy: second"))
        << "the next line looks up its own character";
    EXPECT_EQ(speechScript::character.get(), roy.root);
}

// The usual delays still apply: the flag holds at 0.22 s, is down by 0.3 s, and the advance
// follows about half a second later, between 0.7 and 0.85 s.
TEST_F(SpeechTest, LineThatCannotPlayEndsAtOnce) {
    struct Case {
        const char* what;
        bool royExists;
        const char* clipId;
    };
    const Case cases[] = {{"no character of that name", false, "welcome"}, {"no clip", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        moves = 0;
        if (c.royExists) character("Roy");
        play({{.clipId = c.clipId, .continueAfterSpeech = true}});
        EXPECT_EQ(log().hasLine("speechScript: Line 0: no character named \"Roy\""), !c.royExists);
        until(0.22f);
        EXPECT_TRUE(speechScript::isSpeaking);
        until(0.3f);
        EXPECT_FALSE(speechScript::isSpeaking) << "nothing plays at the first check after checkAudio";
        until(0.7f);
        EXPECT_EQ(timeLineController::currentScene, 0);
        until(0.85f);
        EXPECT_EQ(timeLineController::currentScene, 1);
    }
}

// --- speech controller ---------------------------------------------------------------------------

class SpeechControllerTest : public EngineTest {};

TEST_F(SpeechControllerTest, FirstControllerIsTheInstanceAndStartingClosesTheOpenApp) {
    Object& app = world().createObject("Calculator");
    app.addComponent<Animator>();
    ui::setVisible(app, true);
    appManager::currentApp = &app;
    appManager::appOpen = true;
    auto& first = world().createObject("Speech").addComponent<speechController>();
    world().createObject("Speech too").addComponent<speechController>();
    // Both controllers exist before this frame, so the check on instance shows that the second
    // does not replace the first.
    step();
    EXPECT_EQ(speechController::instance.get(), &first);
    EXPECT_FALSE(ui::isVisible(app));
    EXPECT_FALSE(appManager::appOpen);
}

// The flag is raised with no current app set; finding it still raised shows that starting the
// controller left it alone.
TEST_F(SpeechControllerTest, ClosingWithoutACurrentAppDoesNothing) {
    appManager::appOpen = true;
    world().createObject("Speech").addComponent<speechController>();
    step();
    EXPECT_TRUE(appManager::appOpen);
}

// --- speaker enumerations ------------------------------------------------------------------------

TEST(SpeakerTest, ChatMessageSpeakersNameTheChatCharacterOneBelow) {
    struct Case {
        sendChatMessages::speaker sender;
        std::optional<setChatter::speaker> chatter;
    } cases[] = {
        {sendChatMessages::Player, std::nullopt},     {sendChatMessages::MrKing, setChatter::MrKing},
        {sendChatMessages::Roy, setChatter::Roy},     {sendChatMessages::Sean, setChatter::Sean},
        {sendChatMessages::Bruce, setChatter::Bruce},
    };
    for (auto& c : cases) EXPECT_EQ(sendChatMessages::chatter(c.sender), c.chatter) << c.sender;
    // Roy is 3, 2 and 1 in the three enumerations, so a value cannot be cast from one to another
    // unchanged. Inserting a speaker in only one chat enumeration can break the offset of one, and
    // these lines then stop the build.
    static_assert(sendChatMessages::Roy == 3 && setChatter::Roy == 2 && speechScript::Roy == 1);
    static_assert(setChatter::Sean == 6 && sendChatMessages::Sean == 7);
}

TEST(SpeakerTest, SpeakersAreAuthoredByName) {
    EXPECT_EQ(FieldTraits<speechScript::speaker>::show(speechScript::Roy), "Roy");
    EXPECT_EQ(FieldTraits<setChatter::speaker>::show(setChatter::Emma), "Emma");
    EXPECT_EQ(FieldTraits<sendChatMessages::speaker>::show(sendChatMessages::Player), "Player");
    // Compares the characters; a plain equality check on C strings would compare pointers.
    EXPECT_STREQ(speechScript::nameOf(speechScript::Player), "Player");
}

} // namespace
