// The HUD controller: panels, UIopen, the prompt cycle, creation and the transcript.
#include "common/Fixture.h"
#include "common/UiClick.h"
#include "flow/gameController.h"
#include "game/HudLevel.h"

using namespace engine;
using namespace hud_level;
using testing_support::EngineTest;

namespace {

// Gives each test a fresh HUD that has already been through one frame. Tests call the static
// operations as game code would and then check the objects in h.
class HudTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set before the HUD is built, so layout and pointer taps work with a known screen size.
        world().screen = {800, 600};
        h = build(world());
        step();
    }
    // True if the object and all its parents are active. It says nothing about the animated child;
    // visible covers that.
    bool active(Object* o) const { return o && o->activeInHierarchy(); }
    std::string textOf(const Ref<ui::Text>& t) const { return t ? t->text : "<none>"; }
    std::vector<std::string> hudLines() const {
        std::vector<std::string> out;
        // Keeps the lines of the "hud" channel, so lines on other channels can't upset a test that
        // compares the whole list.
        for (auto& l : engine::world().transcript().lines())
            if (l.channel == "hud") out.push_back(l.text);
        return out;
    }
    Hud h;
};

// Counts presses of the prompt's buttons, as a menu bar or the titles would.
struct Listener {
    std::vector<std::string> heard;
    void yes() { heard.push_back("yes"); }
    void no() { heard.push_back("no"); }
};

// Checks what creation alone has done, before any operation is called. The panels checked here
// start in the opposite state where creation is meant to change them: build switches the contacts
// off and they come out active, while the menu bar, prompt, plot and avatar selection are built
// active and come out inactive.
TEST_F(HudTest, CreationTakesTheInstanceCopiesTheChatValuesAndHidesPanels) {
    EXPECT_EQ(uiController::instance.get(), h.controller);
    EXPECT_EQ(uiController::maxMessageWidth, 30);
    EXPECT_EQ(uiController::charWidth, 9);
    EXPECT_FLOAT_EQ(uiController::chatTypeDelay, 1.5f);
    EXPECT_EQ(uiController::chatMargin, 12);
    EXPECT_EQ(uiController::chatBaseHeight, 40);
    EXPECT_EQ(uiController::chatLineHeight, 18);
    EXPECT_EQ(uiController::chatList.get(), h.controller->chatLists.get());
    // Compared with null and not with an object, since Hud holds no pointer to the chat.
    EXPECT_NE(uiController::chatControl.get(), nullptr);
    EXPECT_TRUE(active(h.contacts));
    EXPECT_FALSE(active(h.menubar));
    EXPECT_FALSE(active(h.prompt));
    EXPECT_FALSE(active(h.plot));
    EXPECT_FALSE(active(h.avatarSelection));
    EXPECT_TRUE(active(h.message)); // the other panels keep their authored state
    EXPECT_FALSE(uiController::UIopen);
}

// Both HUDs live in the same world. The static operations go through the instance, so the text
// must reach the first HUD and leave the second one's message empty.
TEST_F(HudTest, ASecondHudDoesNotReplaceTheInstance) {
    Hud second = build(world(), {}, "HUD 2");
    step();
    EXPECT_EQ(uiController::instance.get(), h.controller);
    uiController::showMessage("hello");
    EXPECT_EQ(textOf(h.controller->messText), "hello");
    EXPECT_EQ(textOf(second.controller->messText), "");
}

// Hiding works through the animated child: the box stops being visible while the panel around it
// stays active. Showing again must bring the same box back.
TEST_F(HudTest, HideMessageLeavesThePanelActive) {
    Object* box = h.message->child(0);
    uiController::showMessage("Walk to the desk");
    EXPECT_TRUE(visible(box));
    EXPECT_EQ(textOf(h.controller->messText), "Walk to the desk");
    uiController::hideMessage();
    EXPECT_TRUE(active(h.message));
    EXPECT_FALSE(visible(box));
    uiController::showMessage("Again");
    EXPECT_TRUE(visible(box));
}

// Each row sets the flag, runs one operation and compares. Rows with different values, such as
// showPlot from false to true, prove that the operation writes the flag. Rows with equal values
// show that it comes out as it went in: closeHelp and the prompt's closing operations leave true
// standing, so their callers can't count on them to clear it.
TEST_F(HudTest, WhichOperationsSetAndClearUIopen) {
    struct Case {
        const char* name;
        std::function<void()> op;
        bool before, after;
    };
    std::vector<Case> cases = {
        {"showMessage", [] { uiController::showMessage("m"); }, false, false},
        {"hideMessage", [] { uiController::hideMessage(); }, true, true},
        {"showHint", [] { uiController::showHint("h"); }, false, false},
        {"showAquestion", [] { uiController::showAquestion("q"); }, false, false},
        {"showPlot", [] { uiController::showPlot("p"); }, false, true},
        {"hidePlot", [] { uiController::hidePlot(); }, true, false},
        {"showTask", [] { uiController::showTask("t"); }, false, true},
        {"hideTask", [] { uiController::hideTask(); }, true, false},
        {"showDocument", [] { uiController::showDocument(); }, false, true},
        {"hideDocument", [] { uiController::hideDocument(); }, true, false},
        {"showAskQuestion", [] { uiController::showAskQuestion("a"); }, false, true},
        {"hideAskQuestion", [] { uiController::hideAskQuestion(); }, true, false},
        {"showHelp", [] { uiController::showHelp(); }, false, true},
        {"closeHelp", [this] { h.controller->closeHelp(); }, true, true},
        {"showPrompt", [] { uiController::showPrompt("m", "y", "n"); }, false, true},
        {"cancelPrompt", [this] { h.controller->cancelPrompt(); }, true, true},
        {"yesButtonEvent", [this] { h.controller->yesButtonEvent(); }, true, true},
        {"flashTask", [] { uiController::flashTask(); }, false, false},
    };
    for (auto& c : cases) {
        // Overwrites what the row before left behind. The panels aren't reset, since one HUD
        // serves the whole table.
        uiController::UIopen = c.before;
        c.op();
        EXPECT_EQ(uiController::UIopen, c.after) << c.name;
    }
}

// Walks through the panels one by one. Plot, task and hint are judged by their animated child,
// while the question, caption, avatar selection, menu bar and flash have none and are judged by
// being active.
TEST_F(HudTest, PanelsShowTheirTextAndAnimatedChild) {
    uiController::showPlot("Once upon a time");
    EXPECT_TRUE(active(h.plot));
    EXPECT_TRUE(visible(h.plot->child(0)));
    EXPECT_EQ(textOf(h.controller->plotText), "Once upon a time");
    uiController::hidePlot();
    EXPECT_TRUE(active(h.plot));
    EXPECT_FALSE(visible(h.plot->child(0)));

    uiController::showTask("Check the door");
    EXPECT_TRUE(visible(h.task->child(0)));
    uiController::flashTask();
    // The trigger takes effect when the animator next updates, so a frame has to pass before the
    // state can be read.
    step();
    EXPECT_TRUE(h.task->child(0)->getComponent<Animator>()->isInState("flash"));

    uiController::showHint("Look left");
    EXPECT_TRUE(visible(h.hint->child(0)));
    EXPECT_EQ(textOf(h.controller->hintText), "Look left");

    uiController::showAskQuestion("How much?");
    EXPECT_TRUE(active(h.controller->askQuestion.get()));
    // PlayingGame follows the question panel here: true while it is open and false once it is
    // hidden.
    EXPECT_TRUE(gameController::PlayingGame());
    uiController::hideAskQuestion();
    EXPECT_FALSE(active(h.controller->askQuestion.get()));
    EXPECT_FALSE(gameController::PlayingGame());

    uiController::showAquestion("Match the pairs");
    Object* caption = h.controller->aQuestion.get();
    EXPECT_TRUE(active(caption));
    // The controller holds the caption object and no text, so the text is read from its first
    // child.
    EXPECT_EQ(caption->child(0)->getComponent<ui::Text>()->text, "Match the pairs");
    uiController::hideAquestion();
    EXPECT_FALSE(active(caption));

    uiController::showAvatarSelection();
    EXPECT_TRUE(active(h.avatarSelection));
    uiController::menubarVisibility(true);
    EXPECT_TRUE(active(h.menubar));
    uiController::UIeffectFlash();
    EXPECT_TRUE(active(h.controller->flash.get()));
}

TEST_F(HudTest, AMissingAnimatedChildIsLoggedAndNothingPlays) {
    // The lookup is case-sensitive, so "Box" no longer matches "box". The text still arrives
    // because messText refers to it directly.
    h.message->child(0)->setName("Box");
    uiController::showMessage("hi");
    EXPECT_TRUE(log().contains("getChild can't find box"));
    EXPECT_EQ(textOf(h.controller->messText), "hi");
    EXPECT_FALSE(visible(h.message->child(0)));
}

// Rounding half up would turn 48.5 into 49%; here it gives 48%, while 49.5 gives 50%, the even
// neighbour in both cases. Both halves are exact as floats, so the cases really test the tie. The
// value -0.2 must come out as "0%" with no minus sign.
TEST_F(HudTest, UpdateProgressRoundsHalvesToEven) {
    const std::pair<float, const char*> cases[] = {{49.5f, "50%"}, {48.5f, "48%"}, {0.2f, "0%"},
                                                   {42.4f, "42%"}, {100, "100%"},  {-0.2f, "0%"}};
    for (auto [p, shown] : cases) {
        uiController::updateProgress(p);
        EXPECT_EQ(textOf(h.controller->scoreText), shown) << p;
    }
}

// The second call doesn't wait for an answer to the first; it takes over the same window. The
// event's subscribers must survive this unchanged, neither dropped nor doubled.
TEST_F(HudTest, ShowPromptOverAnOpenPromptReplacesTheTextsAndPlaysTheSoundAgain) {
    Listener l;
    // The key names the listener and its method, which identifies the subscription; the lambda is
    // what gets called.
    uiController::yesPress.subscribe(SubscriberKey{{}, &l, methodKey(&Listener::yes)}, [&l] { l.yes(); });
    uiController::showPrompt("Leave the level?", "Yes", "No");
    uiController::showPrompt("Watch the tutorial?", "Sure", "Skip");
    EXPECT_EQ(textOf(h.controller->promptMessage), "Watch the tutorial?");
    EXPECT_EQ(textOf(h.controller->promptYesMessage), "Sure");
    EXPECT_EQ(textOf(h.controller->promptNoMessage), "Skip");
    EXPECT_EQ(h.sounds->count("prompt"), 2u);
    EXPECT_EQ(uiController::yesPress.size(), 1u);
    EXPECT_TRUE(visible(h.prompt->child(0)));
}

// Answering hides the window at once but switches the prompt object off 2 s later, and opening the
// prompt again doesn't call that off. With the press at 0 s and the second prompt at 1 s, the
// object is still active at 1.9 s and gone at 2.1 s, only 1.1 s after it was reopened.
TEST_F(HudTest, APendingHidePromptStillClosesAPromptReopenedWithinTwoSeconds) {
    uiController::showPrompt("First?", "Yes", "No");
    h.controller->yesButtonEvent();
    EXPECT_FALSE(visible(h.prompt->child(0)));
    EXPECT_TRUE(active(h.prompt));
    advance(1.0f);
    uiController::showPrompt("Second?", "Yes", "No");
    EXPECT_TRUE(visible(h.prompt->child(0)));
    // Now 1.9 s after the press, just short of the delay.
    advance(0.9f);
    EXPECT_TRUE(active(h.prompt));
    advance(0.2f);
    EXPECT_FALSE(active(h.prompt)); // 2 s after the first press
}

// Goes the whole way from a pointer tap through the button's click call to noButtonEvent and the
// subscribers. Other tests call the button events directly and so don't cover that wiring.
TEST_F(HudTest, ThePromptButtonsRaiseTheirEventInOrderThenClose) {
    Listener a, b;
    uiController::noPress.subscribe(SubscriberKey{{}, &a, methodKey(&Listener::no)}, [&a] { a.no(); });
    // The check inside the lambda runs at the moment b is told, which proves the order; looking at
    // both lists afterwards couldn't.
    uiController::noPress.subscribe(SubscriberKey{{}, &b, methodKey(&Listener::no)}, [&a, &b] {
        b.no();
        EXPECT_EQ(a.heard.size(), 1u); // a was told first
    });
    uiController::showPrompt("Quit?", "Yes", "No");
    // Gives the reopened prompt a frame before the pointer aims at its button.
    step();
    // The learner presses "No" with the pointer.
    testing_support::tapUi(world(), *h.noButton);
    EXPECT_EQ(a.heard, std::vector<std::string>{"no"});
    EXPECT_EQ(b.heard, std::vector<std::string>{"no"});
    EXPECT_FALSE(visible(h.prompt->child(0)));
    // Answering the prompt doesn't clear the flag, even though the window is no longer visible.
    EXPECT_TRUE(uiController::UIopen);
    // Just past the 2 s after which the prompt object is switched off.
    advance(2.1f);
    EXPECT_FALSE(active(h.prompt));
    // Without subscribers the prompt still closes.
    uiController::showPrompt("Again?", "Yes", "No");
    h.controller->yesButtonEvent();
    advance(2.1f);
    EXPECT_FALSE(active(h.prompt));
}

// Calls closeHelp as the Close button would. The window goes, but the UIopen flag set by showHelp
// stays.
TEST_F(HudTest, CloseHelpDeactivatesTheHelpWindowOnly) {
    uiController::showHelp();
    EXPECT_TRUE(active(h.help));
    h.controller->closeHelp();
    EXPECT_FALSE(active(h.help));
    EXPECT_TRUE(uiController::UIopen);
}

// With a HUD the call returns true and a second later the plot is still open. Once the canvas is
// gone it returns false.
TEST_F(HudTest, UIdelayCloseChangesNothingAndSaysWhetherAHudExists) {
    uiController::showPlot("p");
    EXPECT_TRUE(uiController::UIdelayClose());
    advance(1);
    EXPECT_TRUE(uiController::UIopen);
    EXPECT_TRUE(active(h.plot));
    h.canvas->destroy();
    // Lets the destruction finish, after which the instance no longer refers to a HUD.
    step();
    EXPECT_FALSE(uiController::UIdelayClose());
}

// Every static operation but UIdelayClose: with no HUD it does nothing and a warning says which
// operation it was and how to add a HUD.
TEST_F(HudTest, StaticOperationsWithoutAHudDoNothingAndSayHowToAddOne) {
    h.canvas->destroy();
    step();
    // Starts the log from zero, so its length can be compared with the number of operations at the
    // end.
    world().log().clear();
    const std::size_t linesBefore = world().transcript().lines().size();
    // The names are part of the expected warning, so each must match the operation it stands next
    // to.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"showMessage", [] { uiController::showMessage("nobody"); }},
        {"hideMessage", [] { uiController::hideMessage(); }},
        {"showPlot", [] { uiController::showPlot("nobody"); }},
        {"hidePlot", [] { uiController::hidePlot(); }},
        {"showTask", [] { uiController::showTask("nobody"); }},
        {"hideTask", [] { uiController::hideTask(); }},
        {"flashTask", [] { uiController::flashTask(); }},
        {"showDocument", [] { uiController::showDocument(); }},
        {"hideDocument", [] { uiController::hideDocument(); }},
        {"showHint", [] { uiController::showHint("nobody"); }},
        {"hintAgain", [] { uiController::hintAgain(); }},
        {"showAskQuestion", [] { uiController::showAskQuestion("nobody"); }},
        {"hideAskQuestion", [] { uiController::hideAskQuestion(); }},
        {"showAquestion", [] { uiController::showAquestion("nobody"); }},
        {"hideAquestion", [] { uiController::hideAquestion(); }},
        {"showHelp", [] { uiController::showHelp(); }},
        {"showPrompt", [] { uiController::showPrompt("nobody", "y", "n"); }},
        {"showAvatarSelection", [] { uiController::showAvatarSelection(); }},
        {"menubarVisibility", [] { uiController::menubarVisibility(true); }},
        {"updateProgress", [] { uiController::updateProgress(50); }},
        {"UIeffectFlash", [] { uiController::UIeffectFlash(); }},
    };
    for (auto& [name, call] : operations) {
        call();
        const std::string line = std::string("uiController.") + name +
                                 " did nothing: the level has no HUD. Fix: give the level's HUD canvas a "
                                 "uiController (the first one created serves every HUD operation)";
        // Stops the test here if nothing was logged, because back() on an empty list is undefined.
        ASSERT_FALSE(log().lines().empty()) << name;
        EXPECT_EQ(log().lines().back().text, line);
        EXPECT_EQ(log().lines().back().level, LogLevel::Warning) << name;
    }
    // The loop looks at the last line alone; the total shows that no operation logged a second
    // one.
    EXPECT_EQ(log().lines().size(), std::size(operations)) << "one warning each";
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_FALSE(gameController::PlayingGame());
    EXPECT_EQ(world().transcript().lines().size(), linesBefore) << "the learner sees nothing";
    EXPECT_FALSE(uiController::UIdelayClose());
    EXPECT_EQ(log().lines().size(), std::size(operations))
        << "UIdelayClose only reports that the HUD is gone";
}

// The whole list is compared, so order and number of lines count. The hint has one line because it
// is never hidden here. Answering the prompt gives two, the answer and then "prompt hidden", and
// the latter comes without any time passing, ahead of the delayed switching off. The document
// reads "(none)" because no document was set.
TEST_F(HudTest, TheTranscriptShowsWhatAppearsAndDisappears) {
    uiController::showMessage("Hello");
    uiController::hideMessage();
    uiController::showPlot("A story");
    uiController::hidePlot();
    uiController::showTask("Find the desk");
    uiController::hideTask();
    uiController::showHint("Look up");
    uiController::showPrompt("Quit?", "Yes", "No");
    h.controller->noButtonEvent();
    uiController::showDocument();
    uiController::hideDocument();
    EXPECT_EQ(hudLines(),
              (std::vector<std::string>{"message: Hello", "message hidden", "plot: A story", "plot hidden",
                                        "task: Find the desk", "task hidden", "hint: Look up",
                                        "prompt: Quit? [Yes] [No]", "prompt answered: No", "prompt hidden",
                                        "document: (none)", "document hidden"}));
}

} // namespace
