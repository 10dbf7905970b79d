// Animators: parameters, the base layer's state machine and the authored controller.
#include "engine/Animator.h"

#include "common/Fixture.h"
#include "common/YamlSource.h"
#include "engine/AssetTypes.h"
#include "engine/ui/PanelAnimation.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::YamlSource;
using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

namespace {

// The phone's home screen: "visible" slides it in and out, 0.5 s each way.
std::shared_ptr<AnimatorController> phoneController() {
    auto c = std::make_shared<AnimatorController>();
    // The first state declared is the one the animator starts in. The slides have no conditions
    // and leave after the 0.5 s given as the last argument, so a change of "visible" during a
    // slide takes effect only once the next resting state is reached.
    c->parameter("visible", Type::Bool)
        .state("phone hidden")
        .state("phone slide in", 0.5f)
        .state("phone idle")
        .state("phone slide out", 0.5f)
        .transition("phone hidden", "phone slide in", {{"visible", Mode::If}})
        .transition("phone slide in", "phone idle", {}, 0.5f)
        .transition("phone idle", "phone slide out", {{"visible", Mode::IfNot}})
        .transition("phone slide out", "phone hidden", {}, 0.5f);
    return c;
}

class AnimatorTest : public EngineTest {
protected:
    Animator& animator(AnimatorControllerRef controller) {
        Object& o = world().createObject("animated");
        // The controller is assigned while the object is inactive, so that activation starts the
        // state machine with it. A null controller is allowed and is used by one of the tests.
        o.setActive(false);
        auto& a = o.addComponent<Animator>();
        a.controller = std::move(controller);
        o.setActive(true);
        return a;
    }
};

TEST_F(AnimatorTest, VisibleSlidesThePhoneInAndOut) {
    Animator& a = animator(phoneController());
    EXPECT_EQ(a.currentStateName(), "phone hidden");
    a.setBool("visible", true);
    EXPECT_EQ(a.currentStateName(), "phone hidden"); // evaluated once per frame
    step();
    EXPECT_EQ(a.currentStateName(), "phone slide in");
    // 0.45 s is short of the slide's 0.5 s and the further 0.1 s passes it, so the change to idle
    // falls between the two checks.
    advance(0.45f);
    EXPECT_EQ(a.currentStateName(), "phone slide in");
    advance(0.1f);
    EXPECT_TRUE(a.isInState("phone idle"));
    // Idle has no timed exit: it lasts for any number of frames while "visible" stays true.
    step(10);
    EXPECT_TRUE(a.isInState("phone idle"));
    a.setBool("visible", false);
    step();
    EXPECT_EQ(a.currentStateName(), "phone slide out");
    advance(0.6f);
    EXPECT_EQ(a.currentStateName(), "phone hidden");
    EXPECT_FALSE(a.getBool("visible"));
}

TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionThatTestsIt) {
    auto c = std::make_shared<AnimatorController>();
    // The third argument is the default value: speed starts at 1, below the 3 its transition
    // needs, and mood starts at 0. "waving" leaves without a condition after 0 s, which means on
    // the next frame.
    c->parameter("wave", Type::Trigger)
        .parameter("speed", Type::Float, 1)
        .parameter("mood", Type::Int)
        .state("idle")
        .state("waving")
        .state("running")
        .state("sulking")
        .transition("idle", "waving", {{"wave", Mode::If}})
        .transition("waving", "idle", {}, 0)
        .transition(AnimatorController::anyState, "running", {{"speed", Mode::Greater, 3}})
        .transition(AnimatorController::anyState, "sulking", {{"mood", Mode::Equals, -1}});
    Animator& a = animator(c);
    // The first step takes the trigger and enters "waving", the second returns to "idle". If the
    // trigger were still set, the three further steps would enter "waving" again.
    a.setTrigger("wave");
    step();
    EXPECT_EQ(a.currentStateName(), "waving");
    step();
    EXPECT_EQ(a.currentStateName(), "idle");
    step(3);
    EXPECT_EQ(a.currentStateName(), "idle"); // the trigger was used

    EXPECT_FLOAT_EQ(a.getFloat("speed"), 1);
    a.setFloat("speed", 4);
    step();
    EXPECT_EQ(a.currentStateName(), "running");
    step(3);
    EXPECT_EQ(a.currentStateName(), "running"); // no re-entry from Any State
    // Speed goes back to 0 so that its Any State transition no longer holds, leaving the one on
    // mood as the only one that can fire.
    a.setFloat("speed", 0);
    a.setInteger("mood", -1);
    step();
    EXPECT_EQ(a.currentStateName(), "sulking");

    a.setTrigger("wave");
    a.resetTrigger("wave");
    // Mood was -1 and the state "sulking" before this. Both are back at their defaults straight
    // after activation, with no frame in between.
    a.gameObject().setActive(false);
    a.gameObject().setActive(true); // afresh: default state, default parameters
    EXPECT_EQ(a.currentStateName(), "idle");
    EXPECT_EQ(a.getInteger("mood"), 0);
}

TEST_F(AnimatorTest, WrongParametersWarnAndChangeNothing) {
    Animator& a = animator(phoneController());
    // Two different mistakes: a name the controller does not declare, and a declared name used as
    // the wrong type. The first must not create the parameter and the second must not turn the
    // bool on.
    a.setBool("hidden", true);
    EXPECT_TRUE(log().contains("animator has no parameter \"hidden\""));
    a.setTrigger("visible");
    EXPECT_TRUE(log().contains("animator parameter \"visible\" is not a trigger"));
    EXPECT_FALSE(a.getBool("visible"));
    EXPECT_FALSE(a.hasParameter("hidden"));
}

TEST_F(AnimatorTest, WithoutAControllerParametersAreKeptAndThereIsNoState) {
    Animator& a = animator(nullptr);
    // With no controller there is no declared list to check against, so setting a parameter
    // creates it and nothing is logged. With a controller the same call on an unknown name warns
    // instead.
    a.setBool("visible", true);
    EXPECT_TRUE(a.getBool("visible"));
    EXPECT_TRUE(a.hasParameter("visible"));
    EXPECT_EQ(a.currentStateName(), "");
    step();
    EXPECT_EQ(log().count("animator"), 0u);
}

TEST_F(AnimatorTest, ControllerReadsFromItsAuthoredForm) {
    const AssetReader* reader = AssetTypes::find("animator");
    ASSERT_NE(reader, nullptr);
    // "shown" has no transition of its own, so the way back to "hidden" goes through Any State,
    // which the authored form writes as a plain state name in "from".
    auto src = YamlSource::parse(R"(
parameters: [{name: visible, type: bool}]
states: [{name: hidden}, {name: shown, length: 0.5}]
defaultState: hidden
transitions:
  - {from: hidden, to: shown, conditions: [{parameter: visible, mode: if}]}
  - {from: Any State, to: hidden, conditions: [{parameter: visible, mode: ifNot}]}
)");
    FieldErrors errors;
    auto asset = (*reader)(src, errors);
    // The message is built only when the check fails, and front() may not be called on an empty
    // list, so that case prints an empty text.
    ASSERT_TRUE(asset) << (errors.errors.empty() ? "" : errors.errors.front().text());
    auto c = std::dynamic_pointer_cast<AnimatorController>(asset);
    ASSERT_TRUE(c);
    Animator& a = animator(c);
    a.setBool("visible", true);
    step();
    EXPECT_EQ(a.currentStateName(), "shown");
    a.setBool("visible", false);
    step();
    EXPECT_EQ(a.currentStateName(), "hidden");
}

TEST_F(AnimatorTest, ControllerReaderNamesEachMistake) {
    struct Case {
        const char* yaml;
        const char* message;
    };
    // Each row holds one mistake, and its message is a fragment to be found in the first error. In
    // the fifth row the parameter exists, but a float cannot be tested with "if", which gives
    // another message than an unknown one.
    const Case cases[] = {
        {"states: [{name: a}]\ntransitions: [{from: a, to: b}]", "transition to unknown state \"b\""},
        {"states: [{name: a}]\ntransitions: [{from: x, to: a}]", "transition from unknown state \"x\""},
        {"states: [{name: a}]\ndefaultState: z", "default state \"z\" is not a state"},
        {"states: [{name: a}]\ntransitions: [{from: a, to: a, conditions: [{parameter: p, mode: if}]}]",
         "unknown parameter \"p\""},
        {"parameters: [{name: p, type: float}]\nstates: [{name: a}]\n"
         "transitions: [{from: a, to: a, conditions: [{parameter: p, mode: if}]}]",
         "cannot test parameter \"p\""},
        {"parameters: [{name: p, type: colour}]", "expected"},
        {"states: [{length: 2}]", "missing \"name\""},
    };
    for (const Case& c : cases) {
        FieldErrors errors;
        auto src = YamlSource::parse(c.yaml);
        // Calls the reader function itself instead of looking it up by type name; a failed read
        // gives null as well as the errors.
        EXPECT_FALSE(AnimatorController::read(src, errors)) << c.yaml;
        ASSERT_FALSE(errors.errors.empty()) << c.yaml;
        EXPECT_NE(errors.errors.front().text().find(c.message), std::string::npos)
            << errors.errors.front().text();
        // Each error also has to carry its place in the source, which begins with the name of the
        // parsed text.
        EXPECT_NE(errors.errors.front().text().find("test.yaml:"), std::string::npos)
            << errors.errors.front().text();
    }
}

// Bools that change and triggers that are set, signed by the animator's voice; nothing else.
TEST_F(AnimatorTest, TheTranscriptTellsFlagsThatChangeAndTriggersThatFire) {
    auto c = std::make_shared<AnimatorController>();
    // "idle" starts as true through its default of 1, so setting it to true is no change, while
    // setting it to false writes a line.
    c->parameter("talking", Type::Bool)
        .parameter("idle", Type::Bool, 1)
        .parameter("wave", Type::Trigger)
        .parameter("speed", Type::Float)
        .state("idle")
        .state("wave", 1)
        .transition(AnimatorController::anyState, "wave", {{"wave", Mode::If}});
    Animator& a = animator(c);
    a.voice.name = "Roy";
    a.setBool("talking", true);
    a.setBool("talking", true); // no change
    a.setBool("idle", true);    // its default: no change
    a.setBool("idle", false);
    a.setTrigger("wave");
    a.setTrigger("wave"); // still set
    a.setFloat("speed", 2);
    a.setBool("nothing", true); // unknown: a warning, no line
    step();                     // the transition uses the trigger up
    // The step above has used the trigger up, so this set counts as new and writes the second
    // "Roy: wave". Without that step it would be like the repeated set before it and write
    // nothing. The reset that follows leaves no line.
    a.setTrigger("wave");
    a.resetTrigger("wave");
    a.setBool("talking", false);
    EXPECT_EQ(lines("animation"), (std::vector<std::string>{"Roy: talking on", "Roy: idle off", "Roy: wave",
                                                            "Roy: wave", "Roy: talking off"}));

    // A panel's animator is driven through the panel convention and told by whoever shows it.
    Animator& panel = animator(phoneController());
    ui::setVisible(panel.gameObject(), true);
    // The count stays at the five lines from before: neither the helper nor this later direct
    // setBool on the same panel writes anything.
    panel.setBool("visible", false);
    EXPECT_EQ(lines("animation").size(), 5u);
}

} // namespace
