// Character talk and animation: the body flags and face clips of spoken lines, "stopAudio" and
// "clearAnimationBools", and the animation steps (trigger, press, one-off with offset, sound,
// facing the camera).
#include "StepLevel.h"
#include "characters/animationPress.h"
#include "characters/animationSound.h"
#include "characters/animationTrigger.h"
#include "characters/audioManager.h"
#include "characters/playAnimation.h"
#include "characters/pointAtCamera.h"
#include "common/Fixture.h"
#include "flow/gameController.h"
#include "player/VR_Controller.h"

#include <glm/gtc/quaternion.hpp>

using namespace engine;
using step_level::character;
using step_level::Character;
using step_level::clip;
using step_level::timeline;
using testing_support::EngineTest;
using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

namespace {

// Drives characters through messages and timeline steps, then reads the body's animator flags and
// states, the face clips, the audio source and the transcript. A line reaches a character as a
// "speak" message to its root, whose effects are checked at once and again after some frames. The
// step tests put one decorated step before an empty one, act through the pointer, the primary
// button or a timeline move, and watch a small animator state machine. Tests that loop over fresh
// levels reset the run, and those using the step fixture also repeat its setup to get a new Roy.
void speak(const Character& c, ClipRef line) { c.root->sendMessage("speak", Value(std::move(line))); }

// --- NPCtalk -------------------------------------------------------------------------------------

class TalkTest : public EngineTest {};

TEST_F(TalkTest, ThreeLinesSetTalkingTrueFalseTrueAndIdleAfterEach) {
    auto roy = character("Roy");
    // The same Roy is kept through all passes with no reset, because the alternation is carried
    // from one line to the next. The second line leaves the body's talking flag down although the
    // face still talks.
    for (bool talking : {true, false, true}) {
        SCOPED_TRACE(talking);
        speak(roy, clip("line", 1));
        EXPECT_EQ(roy.flag("talking"), talking);
        EXPECT_FALSE(roy.flag("idle"));
        EXPECT_FALSE(roy.flag("walking"));
        EXPECT_TRUE(roy.faceAnim().isPlaying("talking"));
        // The line lasts 1 s: at 0.9 s it is still running, and at 1.1 s the end has been noticed
        // and idle raised.
        advance(0.9f);
        EXPECT_FALSE(roy.flag("idle")) << "still speaking";
        advance(0.2f);
        EXPECT_TRUE(roy.flag("idle"));
        EXPECT_FALSE(roy.flag("talking"));
        EXPECT_TRUE(roy.faceAnim().isPlaying("blink"));
    }
    EXPECT_TRUE(roy.talk().talkTime);
}

// The line is told once, as speech; the body's flags under the character's name; the face's
// clips follow the line and are not told apart.
TEST_F(TalkTest, TheTranscriptHasTheLineAndTheBodyFlagsUnderTheCharactersName) {
    auto roy = character("Roy");
    speak(roy, clip("roy-hello", 1));
    advance(1.1f);
    // By now only idle is still up, so clearing adds just "idle off"; flags that were already down
    // add no entry. The exact list comparison below depends on this.
    roy.root->sendMessage("clearAnimationBools");
    EXPECT_EQ(lines("speech"), std::vector<std::string>{"Roy: roy-hello"});
    EXPECT_EQ(lines("animation"), (std::vector<std::string>{"Roy: talking on", "Roy: talking off",
                                                            "Roy: idle on", "Roy: idle off"}));
    EXPECT_TRUE(lines("sound").empty());
}

TEST_F(TalkTest, WalkingCharacterKeepsWalkingWhileItTalks) {
    auto roy = character("Roy");
    // Walking has to be set before the line is spoken, because the choice to leave the body alone
    // shows immediately after the message.
    roy.anim().setBool("walking", true);
    speak(roy, clip("line", 1));
    EXPECT_TRUE(roy.flag("walking"));
    EXPECT_FALSE(roy.flag("talking")) << "a walking body does not switch to talking";
    EXPECT_TRUE(roy.faceAnim().isPlaying("talking")) << "the face talks all the same";
    advance(1.1f);
    EXPECT_TRUE(roy.flag("walking"));
    EXPECT_FALSE(roy.flag("idle"));
    EXPECT_TRUE(roy.faceAnim().isPlaying("blink"));
}

TEST_F(TalkTest, StopAudioEndsTheTalkAnimationSpeakingOrNot) {
    for (bool speaking : {true, false}) {
        SCOPED_TRACE(speaking);
        engine::resetRun();
        auto roy = character("Roy");
        if (speaking) speak(roy, clip("line", 3));
        // Lowers idle and talking first, so that idle being up at the end can only come from what
        // follows. With a 3 s line stopped after 0.5 s, it cannot come from the line running out
        // either.
        roy.root->sendMessage("clearAnimationBools");
        advance(0.5f);
        roy.root->sendMessage("stopAudio");
        EXPECT_FALSE(roy.audio().isPlaying());
        EXPECT_TRUE(roy.flag("idle"));
        EXPECT_TRUE(roy.faceAnim().isPlaying("blink"));
        EXPECT_FALSE(roy.faceAnim().isPlaying("talking"));
    }
}

TEST_F(TalkTest, ClearAnimationBoolsClearsTheFourBodyFlags) {
    auto roy = character("Roy");
    // Raises all five flags, including longTalk, so the checks show both what is cleared and what
    // is left. Roy has no animator controller here, and his animator keeps the flags it is given.
    for (const char* flag : {"walking", "talking", "shortTalk", "idle", "longTalk"})
        roy.anim().setBool(flag, true);
    roy.root->sendMessage("clearAnimationBools");
    for (const char* flag : {"walking", "talking", "shortTalk", "idle"}) EXPECT_FALSE(roy.flag(flag)) << flag;
    EXPECT_TRUE(roy.flag("longTalk")) << "the spoken questions' flag is theirs";
}

// With nothing playing, the talk animation still starts on the message, and the next frame finds
// the source silent and ends it.
TEST_F(TalkTest, LineWithoutAClipAnimatesForOneFrame) {
    auto roy = character("Roy");
    speak(roy, nullptr);
    EXPECT_FALSE(roy.flag("idle"));
    EXPECT_TRUE(roy.faceAnim().isPlaying("talking"));
    step();
    EXPECT_TRUE(roy.flag("idle"));
    EXPECT_TRUE(roy.faceAnim().isPlaying("blink"));
    EXPECT_FALSE(world().transcript().contains("speech", "Roy")) << "nothing was heard";
}

// The first line would run from 0 to 2 s and the second runs from 1 to 3 s. At 2.5 s the body must
// not be idle yet, although the first line's length has passed; at 3.1 s it must be.
TEST_F(TalkTest, NewLineDuringALineSwitchesClipsAndTheTalkEndsWithTheNewOne) {
    auto roy = character("Roy");
    speak(roy, clip("first", 2));
    advance(1);
    speak(roy, clip("second", 2));
    EXPECT_EQ(roy.audio().clip->id, "second");
    advance(1.5f);
    EXPECT_FALSE(roy.flag("idle")) << "the first line's wait follows the source, which plays the second";
    advance(0.6f);
    EXPECT_TRUE(roy.flag("idle"));
    EXPECT_TRUE(world().transcript().contains("speech", "Roy: first"));
    EXPECT_TRUE(world().transcript().contains("speech", "Roy: second"));
}

TEST_F(TalkTest, CharacterWithoutAnAudioSourceGetsOne) {
    for (bool withSource : {true, false}) {
        SCOPED_TRACE(withSource);
        engine::resetRun();
        auto roy = character("Roy", withSource);
        // Exactly one source in both passes: a missing one is added, and an existing one is not
        // doubled. The assertion stops the test before audio() dereferences a missing component.
        ASSERT_EQ(roy.root->getComponents<AudioSource>().size(), 1u);
        EXPECT_EQ(roy.talk().audio.get(), &roy.audio());
        EXPECT_EQ(roy.talk().anim.get(), &roy.anim());
        EXPECT_EQ(roy.talk().talk.get(), &roy.faceAnim());
        speak(roy, clip("line", 1));
        EXPECT_TRUE(roy.audio().isPlaying());
    }
}

// --- animation steps -----------------------------------------------------------------------------

// A body whose "wave" trigger plays a short wave (0.1 s) and goes back to rest; "sit" sits it
// down until "idle" is set.
AnimatorControllerRef bodyController() {
    auto c = std::make_shared<AnimatorController>();
    for (const char* flag : {"walking", "talking", "shortTalk", "longTalk", "idle"})
        c->parameter(flag, Type::Bool);
    c->parameter("wave", Type::Trigger).parameter("sit", Type::Trigger);
    c->state("Rest").state("Wave", 0.1f).state("Sit");
    // Wave returns to Rest without a condition, so a wave is over soon after it starts and tests
    // must look for it in time. Sit has no such way out and holds until idle is set.
    c->transition("Rest", "Wave", {{"wave", Mode::If}})
        .transition("Wave", "Rest", {}, 0.1f)
        .transition("Rest", "Sit", {{"sit", Mode::If}})
        .transition("Sit", "Rest", {{"idle", Mode::If}});
    return c;
}

class AnimationStepTest : public EngineTest {
protected:
    // Looping tests call this again after resetting the run, so it has to rebuild everything they
    // use. Roy is replaced because the old struct holds raw pointers to the previous level's
    // objects.
    void SetUp() override {
        EngineTest::SetUp();
        // The pointer target is static; one left over from an earlier pass would count as pointing
        // before the test does so.
        VR_Controller::hitObject = {};
        roy = character("Roy", true, bodyController());
    }
    // A step "Act" decorated by `decorate`, then "Next"; the timeline shows "Act" in the first frame.
    void play(const std::function<void(Object&)>& decorate) {
        // "Next" stays bare: it only gives moveNext() somewhere to go, which ends "Act".
        timeline({"Act", "Next"}, [&](int i, Object& t) {
            if (i == 0) decorate(t);
        });
        step();
    }
    // An "Act" step whose trigger waves Roy, set up further by `configure`.
    void playTrigger(const std::function<void(animationTrigger&)>& configure) {
        // The common values are set before configure runs, so a test can override them. Capturing
        // configure by reference is fine because the steps are decorated before play() returns.
        play([&](Object& t) {
            auto& a = t.addComponent<animationTrigger>();
            a.objectToAnimate = "Roy";
            a.actionAnimation = "wave";
            configure(a);
        });
    }
    // Includes one frame, so callers can check the reaction straight away. A null object means
    // pointing at nothing.
    void pointAt(Object* o) {
        VR_Controller::hitObject = o;
        step();
    }
    // Looks at the state rather than the trigger, because a trigger is used up by the transition
    // it causes.
    bool waving() { return roy.anim().isInState("Wave"); }
    Character roy;
};

// The flags go down and triggered is set in the first frame, but the wave waits 0.2 s: it has not
// begun 0.15 s later and is under way after 0.07 s more, at 0.22 s.
TEST_F(AnimationStepTest, AnimateOnStartClearsTheFlagsAndFiresAFifthOfASecondLater) {
    for (const char* flag : {"walking", "talking", "idle"}) roy.anim().setBool(flag, true);
    playTrigger([](animationTrigger& a) { a.animateOnStart = true; });
    for (const char* flag : {"walking", "talking", "idle"}) EXPECT_FALSE(roy.flag(flag)) << flag;
    EXPECT_TRUE(step_level::liveStep("Act")->getComponent<animationTrigger>()->triggered);
    advance(0.15f);
    EXPECT_FALSE(waving());
    advance(0.07f);
    EXPECT_TRUE(waving()) << "the animator of the character's body got the trigger";
}

TEST_F(AnimationStepTest, PointerFiresOnceOrAgainOnEachReturnWithRevertToIdleOnLeave) {
    for (bool revert : {true, false}) {
        SCOPED_TRACE(revert);
        engine::resetRun();
        SetUp();
        playTrigger([revert](animationTrigger& a) { a.revertToIdleOnLeave = revert; });
        // Longer than the 0.2 s delay of a wave fired on start, so a delayed one would have begun
        // by now.
        advance(0.5f);
        EXPECT_FALSE(waving()) << "nothing before the pointer comes";
        pointAt(roy.root);
        EXPECT_TRUE(waving());
        EXPECT_FALSE(roy.flag("idle"));
        // Outlasts the 0.1 s wave. Roy is back in Rest, so a wave seen after the second pointing
        // must be a new one.
        advance(0.2f);
        pointAt(nullptr);
        EXPECT_EQ(roy.flag("idle"), revert) << "leaving ends the action";
        // With revertToIdleOnLeave, leaving readies the action to fire again; without it, the
        // single firing is spent and Roy stays at rest.
        pointAt(roy.root);
        EXPECT_EQ(waving(), revert);
    }
}

TEST_F(AnimationStepTest, StepEndEndsTheActionWithEndOnExitScene) {
    for (bool endOnExit : {true, false}) {
        SCOPED_TRACE(endOnExit);
        engine::resetRun();
        SetUp();
        playTrigger([endOnExit](animationTrigger& a) { a.endOnExitScene = endOnExit; });
        // The pointer fires the action and then stays on Roy, so the idle flag checked below
        // cannot be the result of the pointer leaving.
        pointAt(roy.root);
        timeLineController::moveNext();
        step();
        EXPECT_EQ(roy.flag("idle"), endOnExit);
    }
}

TEST_F(AnimationStepTest, EndPlayingAnimationOnlyEndsTheAction) {
    playTrigger([](animationTrigger& a) { a.endPlayingAnimation = true; });
    // The action is ended in the step's first frame, before any pointing, and the later pointing
    // shows that this step does not fire at all.
    EXPECT_TRUE(roy.flag("idle")) << "ended on the character's body";
    pointAt(roy.root);
    EXPECT_FALSE(waving()) << "the pointer fires nothing";
}

TEST_F(AnimationStepTest, PressRaisesAPulseOrWithLoopAFlagThatLastsTheStep) {
    auto lever = std::make_shared<AnimatorController>();
    lever->parameter("pull", Type::Bool).state("Rest").state("Pulled");
    lever->transition("Rest", "Pulled", {{"pull", Mode::If}})
        .transition("Pulled", "Rest", {{"pull", Mode::IfNot}});
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        engine::resetRun();
        Object& o = world().createObject("Lever");
        auto& anim = o.addComponent<Animator>();
        anim.controller = lever;
        // The animator was added to an active object before its controller was assigned. Switching
        // the object off and on enables it again with the controller in place.
        o.setActive(false);
        o.setActive(true);
        play([loop](Object& t) {
            auto& p = t.addComponent<animationPress>();
            p.objectToAnimate = "Lever";
            p.animation = "pull";
            p.loop = loop;
        });
        // Without loop, the flag lasts just long enough for the animator to enter Pulled and is
        // down again by the end of that frame, so the next frame returns to Rest. With loop it
        // stays up through the release, and the second press must not switch it off.
        for (int press = 0; press < 2; ++press) {
            world().input().setPrimary(true);
            step();
            EXPECT_TRUE(anim.isInState("Pulled")) << "the animator saw the flag";
            EXPECT_EQ(anim.getBool("pull"), loop);
            world().input().setPrimary(false);
            step();
            EXPECT_EQ(anim.isInState("Pulled"), loop);
        }
        timeLineController::moveNext();
        step();
        EXPECT_FALSE(anim.getBool("pull")) << "the step's end clears it";
    }
}

TEST_F(AnimationStepTest, PlayAnimationLeavesTheBodyAsItWasOnceTheStepEnds) {
    // The root is moved and turned by 40 degrees, so an offset applied in its local space would
    // come out in a different direction from the world offset expected below.
    roy.root->transform().setPosition({5, 0, 0});
    roy.root->transform().setEulerAngles({0, 40, 0});
    roy.body->transform().setLocalPosition({0, 0.1f, 0});
    roy.body->transform().setLocalEulerAngles({0, 30, 0});
    // The world pose is recorded before the step starts; it is the reference for both the shift
    // and the return.
    const glm::vec3 position = roy.body->transform().position();
    const glm::quat rotation = roy.body->transform().rotation();
    play([](Object& t) {
        auto& p = t.addComponent<playAnimation>();
        p.objectToAnimate = "Roy";
        p.animationName = "sit";
        p.positionOffset = {1, 0, 2};
        p.angleOffset = 90;
    });
    // A second frame, after the one inside play(), before the body is expected to be in Sit.
    step();
    EXPECT_TRUE(roy.anim().isInState("Sit"));
    glm::vec3 moved = roy.body->transform().position() - position;
    EXPECT_NEAR(glm::distance(moved, glm::vec3(1, 0, 2)), 0, 1e-5f) << "offset in world units";
    // Multiplying by the inverse of the old rotation on the left gives the turn in the body's own
    // frame, so the axis (0, 1, 0) below means the body's vertical, not the world's.
    glm::quat turn = glm::inverse(rotation) * roy.body->transform().rotation();
    EXPECT_NEAR(glm::degrees(glm::angle(turn)), 90, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::axis(turn), glm::vec3(0, 1, 0)), 1, 1e-5f) << "about its own vertical axis";

    timeLineController::moveNext();
    step();
    EXPECT_NEAR(glm::distance(roy.body->transform().position(), position), 0, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared; it is 1 when the two rotations match.
    EXPECT_NEAR(std::abs(glm::dot(roy.body->transform().rotation(), rotation)), 1, 1e-6f);
}

TEST_F(AnimationStepTest, MissingObjectsAreLoggedAndNothingMoves) {
    struct Case {
        const char* what;
        std::function<void(Object&)> decorate;
        const char* line;
    };
    const Case cases[] = {
        {"trigger", [](Object& t) { t.addComponent<animationTrigger>().objectToAnimate = "Ghost"; },
         "animationTrigger: no active object named \"Ghost\""},
        {"press", [](Object& t) { t.addComponent<animationPress>().objectToAnimate = "Ghost"; },
         "animationPress: no animator on an active object named \"Ghost\""},
        {"one-off", [](Object& t) { t.addComponent<playAnimation>().objectToAnimate = "Ghost"; },
         "playAnimation: no character body under an active object named \"Ghost\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        SetUp();
        play(c.decorate);
        // A press and then a move to the next step follow the start, so each behaviour also goes
        // through its input and its ending while the object is missing.
        world().input().setPrimary(true);
        step();
        timeLineController::moveNext();
        step();
        EXPECT_TRUE(log().hasLine(c.line));
    }
}

// --- sounds from animations, facing the camera ---------------------------------------------------

class AnimationExtrasTest : public EngineTest {};

TEST_F(AnimationExtrasTest, AnimationSoundPlaysThroughTheAudioManager) {
    world().createObject("AudioManager").addComponent<audioManager>();
    Object& door = world().createObject("Door");
    door.addComponent<animationSound>().audio = clip("creak", 1);
    door.sendMessage("play");
    // Asserted because the next lines dereference it. No frame is run after the message, so the
    // sound has to start while the message is handled.
    ASSERT_TRUE(audioManager::audio);
    EXPECT_EQ(audioManager::audio->clip->id, "creak");
    EXPECT_TRUE(audioManager::audio->isPlaying());
}

TEST_F(AnimationExtrasTest, PointAtCameraTurnsTowardsTheGameCameraEachFrame) {
    Object& cam = world().createObject("Camera");
    Object& sign = world().createObject("Sign");
    sign.transform().setPosition({1, 0, 0});
    sign.addComponent<pointAtCamera>();
    // A frame without a game camera must leave the sign facing along +z, its unrotated direction.
    step();
    EXPECT_NEAR(glm::distance(sign.transform().forward(), glm::vec3(0, 0, 1)), 0, 1e-6f)
        << "no game camera yet";
    gameController::gameCamera = &cam;
    // From the sign at (1, 0, 0) the first position lies straight along +z, the way it already
    // faces. The second gives (-6, 2, -3), of length 7, so the expected forward is about (-0.86,
    // 0.29, -0.43): the sign has to turn behind itself and also tilt up.
    for (glm::vec3 at : {glm::vec3(1, 0, 10), glm::vec3(-5, 2, -3)}) {
        cam.transform().setPosition(at);
        step();
        glm::vec3 expected = glm::normalize(at - sign.transform().position());
        EXPECT_NEAR(glm::distance(sign.transform().forward(), expected), 0, 1e-5f);
    }
}

} // namespace
