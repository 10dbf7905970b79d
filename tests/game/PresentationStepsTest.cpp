// Presentation steps: what each shows on the HUD or in the world, and how the message, plot,
// document, prompt, teleport and cut-scene steps end their step.
#include "engine/Camera.h"
#include "engine/VrInput.h"
#include "engine/ui/Graphic.h"
#include "flow/gameController.h"
#include "game/HudLevel.h"
#include "game/StepLevel.h"
#include "hud/hintController.h"
#include "hud/screenFader.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "player/teleporter.h"
#include "timeline/cutScene.h"
#include "timeline/show3DGame.h"
#include "timeline/showDocument.h"
#include "timeline/showFader.h"
#include "timeline/showHint.h"
#include "timeline/showMenubar.h"
#include "timeline/showMessage.h"
#include "timeline/showOnStart.h"
#include "timeline/showPlotMessage.h"
#include "timeline/showPrompt.h"
#include "timeline/showQuestion.h"
#include "timeline/showTask.h"
#include "timeline/showTeleporters.h"
#include "timeline/specialEffect.h"

using namespace engine;
using step_level::Cue;
using step_level::near;
using step_level::Step;
using step_level::StepTest;

namespace {

// Each test builds a small level, puts steps on a timeline and plays it with timed cues, then
// reads the outcome from the transcript, the state of panels and objects, the sounds and the time
// at which a later step appeared. A step that should end is followed by another whose arrival time
// proves when it ended; one that should wait is proved by -1 for its follower. Table tests call
// resetRun() and SetUp() before each case and build the level afresh, so pointers kept from an
// earlier case must be replaced. The later fixtures add what one kind of step needs: a pointer
// prompt, teleport points or cut-scene cameras.
class Presentation : public StepTest {
protected:
    hud_level::Hud hud;

    // The base set-up comes first because the HUD is built into its world. Table tests call this
    // again for each case, which also refills hud with the new level's panels.
    void SetUp() override {
        StepTest::SetUp();
        hud = hud_level::build(world());
    }
    // The panel's animated box is up.
    bool shownBox(Object* panel) { return panel && hud_level::visible(panel->child(0)); }
    // Needs an exact, whole-line match anywhere in the HUD transcript so far. It proves that
    // something was said, not that it is still on screen; shownBox answers that.
    bool said(const std::string& line) {
        auto lines = transcript("hud");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// --- message and plot -------------------------------------------------------------------------

TEST_F(Presentation, MessageHidesOnAPressAndMovesHalfASecondLaterOnce) {
    // C is there only to catch a double move: with B as the last step, a second move would leave
    // no trace.
    timeline({{"Hello", [](Object& t) { t.addComponent<showMessage>().message = "Welcome to the office"; }},
              {"B", {}},
              {"C", {}}});
    // End times and cue times both count from the start of the run, not from the previous play()
    // call, so the next call continues from 0.5 s to 1.05 s.
    play({}, 0.5);
    EXPECT_TRUE(said("message: Welcome to the office"));
    EXPECT_TRUE(shownBox(hud.message));
    // Stopping 0.05 s after the press, well before the move at 1.5 s, separates the hiding of the
    // box from the change of step.
    play({{1, press()}}, 1.05);
    EXPECT_FALSE(shownBox(hud.message)) << "hidden at once";
    // The second press falls inside the half-second wait. If it restarted the wait, B would come
    // at 1.7 s instead of 1.5 s; if it queued its own move, C would appear before 3 s.
    play({{1.2, press()}}, 3);
    EXPECT_TRUE(near(shownAt("B"), 1.5));
    EXPECT_EQ(shownAt("C"), -1) << "two presses move once";
}

TEST_F(Presentation, PlotReactsToTheReleaseAndMovesOneAndAHalfSecondsLater) {
    timeline({{"Story", [](Object& t) { t.addComponent<showPlotMessage>().plotMessage = "It is Monday."; }},
              {"B", {}}});
    // Press and release are separate cues so that their times can be told apart: counted from the
    // release at 1.5 s the move falls at 3 s, counted from the press it would fall at 2.5 s.
    play({{1, hold(true)}}, 1.5);
    EXPECT_TRUE(said("plot: It is Monday."));
    EXPECT_TRUE(shownBox(hud.plot)) << "a press alone does nothing";
    play({{1.5, hold(false)}}, 4);
    EXPECT_TRUE(said("plot hidden"));
    EXPECT_TRUE(near(shownAt("B"), 3));
}

// --- task -------------------------------------------------------------------------------------

TEST_F(Presentation, TaskStepShowsItsTaskAndOnlyHidesOnLaterPresses) {
    Object* app = nullptr;
    {
        World::Construction scope(world());
        Object& phone = world().createObject("Apps");
        auto& shell = phone.addComponent<appManager>();
        Object& home = world().createObject("Home", &phone);
        hud_level::animated(home);
        shell.phone = &home;
        app = &world().createObject("Chat", &phone);
        hud_level::animated(*app);
        shell.appsList = {app};
    }
    // The task number in the step counts from 1, while currentTask is an index from 0: task 3
    // gives index 2, which is "Call Roy".
    timeline({{"A", {}}, {"Third", [](Object& t) { t.addComponent<showTask>().task = 3; }}, {"B", {}}},
             {"Find the desk", "Open the door", "Call Roy"});
    // The timeline starts on the plain step A so that the phone can be opened before the task step
    // begins.
    step();
    // The app is made visible and both flags are set by hand, so the false values checked at the
    // end show that the phone was closed after the task step took over.
    ui::setVisible(*app, true);
    appManager::appOpen = true;
    appManager::phoneOnscreen = true;
    timeLineController::moveNext();
    play({}, 0.3);
    EXPECT_EQ(timeLineController::currentTask, 2);
    EXPECT_TRUE(gameController::showCurrentTask);
    EXPECT_TRUE(said("task: Call Roy"));
    play({{0.5, press()}}, 0.9);
    EXPECT_TRUE(shownBox(hud.task)) << "presses in the first second are ignored";
    // This press comes after the first second and is accepted. Playing on to 5 s leaves 3.5 s in
    // which a delayed move to B would show up.
    play({{1.5, press()}}, 5);
    EXPECT_FALSE(shownBox(hud.task));
    EXPECT_EQ(shownAt("B"), -1) << "the task step never moves the timeline";
    EXPECT_FALSE(appManager::phoneOnscreen);
    EXPECT_FALSE(appManager::appOpen);
    EXPECT_FALSE(ui::isVisible(*app));
}

TEST_F(Presentation, TaskNumberOutsideTheListShowsNoText) {
    // The two numbers just outside a list of three. The index is still stored unclamped, as -1 and
    // 3, so the text lookup has to cope with both ends.
    for (int task : {0, 4}) {
        resetRun();
        SetUp();
        timeline({{"Task", [task](Object& t) { t.addComponent<showTask>().task = task; }}}, {"a", "b", "c"});
        step();
        EXPECT_EQ(timeLineController::currentTask, task - 1) << task;
        // rfind with position 0 matches only at the start of the line, so this rejects any line
        // that begins with "task: ", even one with nothing after it.
        for (auto& line : transcript("hud")) EXPECT_EQ(line.rfind("task: ", 0), std::string::npos) << task;
    }
}

// --- prompt -----------------------------------------------------------------------------------

class Prompt : public StepTest {
protected:
    // Set by level() and owned by the world, so it is valid only until the next resetRun().
    VR_Controller* vr = nullptr;

    // The pointer controller's prompt: a box with the message, then the yes and no buttons,
    // each holding its caption.
    void level(std::function<void(showPrompt&)> set) {
        {
            World::Construction scope(world());
            Object& prompt = world().createObject("VR prompt");
            Object& box = world().createObject("box", &prompt);
            Object& message = world().createObject("message", &box);
            message.addComponent<ui::Text>();
            // The order matters: with the message as child 0 of the box, yes becomes child 1 and
            // no child 2, and the test below reaches the yes caption by these indexes.
            for (const char* b : {"yes", "no"})
                world()
                    .createObject(std::string(b) + " text", &world().createObject(b, &box))
                    .addComponent<ui::Text>();
            // Starts hidden, so finding it active later proves that the step opened it.
            prompt.setActive(false);
            vr = &world().createObject("VR").addComponent<VR_Controller>();
            vr->prompt = &prompt;
            vr->promptMessage = message.getComponent<ui::Text>();
        }
        // Gives the exit action a scene to load. Its single object lets the test see that the
        // scene was really built and not just named as active.
        world().addScene("startup", [](World& w) { w.createObject("Startup"); });
        timeline({{"Ask",
                   [set](Object& t) {
                       // The texts are filled in before set() runs, so a test need only choose the
                       // actions and could still override a text.
                       auto& p = t.addComponent<showPrompt>();
                       p.promptMessage = "Ready?";
                       p.yesButtonText = "Yes";
                       p.noButtonText = "No";
                       set(p);
                   }},
                  {"B", {}},
                  {"C", {}}});
        // Runs the first step, so the prompt is already up when level() returns and a test can
        // answer at once.
        step();
    }
};

TEST_F(Prompt, ShowsThePointerPromptAndCarriesOutTheAnswer) {
    using Y = showPrompt::yesAction;
    using N = showPrompt::noAction;
    struct Case {
        const char* what;
        // Which button is pressed; only the option belonging to that button should be carried out.
        bool yes;
        Y yesOption;
        N noOption;
        std::string live; // the live step afterwards
        bool exits;
    } cases[] = {
        {"yes: next", true, Y::NextScene, N::Nothing, "B", false},
        {"yes: jump", true, Y::JumpTo, N::Nothing, "C", false},
        {"no: jump", false, Y::NextScene, N::JumpTo, "B", false},
        {"no: next", false, Y::Nothing, N::NextScene, "B", false},
        {"yes: nothing", true, Y::Nothing, N::NextScene, "Ask", false},
        {"yes: exit", true, Y::ExitGame, N::NextScene, "", true},
    };
    for (auto& c : cases) {
        resetRun();
        SetUp();
        level([&c](showPrompt& p) {
            p.yesOption = c.yesOption;
            p.noOption = c.noOption;
            // C lies beyond B, so a yes jump that lands on C cannot be mistaken for NextScene,
            // which lands on B.
            p.jumpToSceneYes = "C";
            p.jumpToSceneNo = "B";
        });
        EXPECT_TRUE(vr->prompt->activeSelf()) << c.what;
        EXPECT_EQ(vr->promptMessage->text, "Ready?") << c.what;
        EXPECT_EQ(vr->prompt->child(0)->child(1)->child(0)->getComponent<ui::Text>()->text, "Yes") << c.what;
        // Calls the button's event directly, without a timed cue; the step() after it gives the
        // answer time to take effect before the checks.
        c.yes ? vr->yesButtonEvent() : vr->noButtonEvent();
        step();
        EXPECT_EQ(sounds->times("select").size(), 1u) << c.what;
        // Both lists must be empty although one button was pressed. In the "yes: nothing" case the
        // Ask step stays live, so it is the answer itself, not the step's removal, that ends the
        // listening.
        EXPECT_TRUE(VR_Controller::yesPress.empty() && VR_Controller::noPress.empty()) << c.what;
        if (c.exits) {
            EXPECT_EQ(world().activeScene(), "startup") << c.what;
            EXPECT_NE(world().find("Startup"), nullptr) << c.what;
        } else {
            EXPECT_NE(world().find(c.live), nullptr) << c.what;
            EXPECT_EQ(timeLineController::currentScene, timeLineController::getSceneId(c.live)) << c.what;
        }
    }
}

TEST_F(Prompt, NothingLogsAndASecondAnswerIsNotHeard) {
    level([](showPrompt& p) { p.yesOption = showPrompt::yesAction::Nothing; });
    vr->yesButtonEvent();
    step();
    EXPECT_EQ(log().count("nothing"), 1u);
    // Opens the prompt again without going through the step. Since the first answer ended the
    // listening, neither button may add a log line or a sound, and the counts below stay at 1.
    VR_Controller::showPrompt("Again?", "Yes", "No");
    vr->yesButtonEvent();
    vr->noButtonEvent();
    step();
    EXPECT_EQ(log().count("nothing"), 1u);
    EXPECT_EQ(sounds->times("select").size(), 1u);
    EXPECT_EQ(timeLineController::currentScene, 0);
}

// The step is left unanswered, so here its removal has to drop both listeners. Otherwise the
// buttons of a later prompt would still call into a step that is gone.
TEST_F(Prompt, RemovalStopsListening) {
    level([](showPrompt&) {});
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(VR_Controller::yesPress.empty());
    EXPECT_TRUE(VR_Controller::noPress.empty());
}

// Levels that store an action as a number depend on these values: inserting or reordering an
// enumerator would silently change what a saved prompt does. Both enums use the same numbering.
TEST(PromptActions, KeepTheirStoredValues) {
    using Y = showPrompt::yesAction;
    using N = showPrompt::noAction;
    EXPECT_EQ(static_cast<int>(Y::NextScene), 0);
    EXPECT_EQ(static_cast<int>(Y::Nothing), 1);
    EXPECT_EQ(static_cast<int>(Y::ExitGame), 2);
    EXPECT_EQ(static_cast<int>(Y::JumpTo), 3);
    EXPECT_EQ(static_cast<int>(N::NextScene), 0);
    EXPECT_EQ(static_cast<int>(N::Nothing), 1);
    EXPECT_EQ(static_cast<int>(N::ExitGame), 2);
    EXPECT_EQ(static_cast<int>(N::JumpTo), 3);
}

// --- hint and document ------------------------------------------------------------------------

TEST_F(Presentation, HintLinksItsHelpEntryAndStaysUp) {
    timeline({{"Hint",
               [](Object& t) {
                   auto& h = t.addComponent<showHint>();
                   h.hintMessage = "Doors open inwards";
                   h.helpLink = "Doors";
               }},
              {"B", {}}});
    step();
    EXPECT_EQ(hintController::helpLink, "Doors");
    EXPECT_TRUE(said("hint: Doors open inwards"));
    // Two seconds pass after the press, longer than the delays of the message and document steps,
    // and the timeline still has not moved.
    play({{1, press()}}, 3);
    EXPECT_EQ(shownAt("B"), -1);
}

TEST_F(Presentation, DocumentIgnoresEarlyPressesAndMovesASecondAfterTheAcceptedOne) {
    auto picture = std::make_shared<Picture>();
    picture->id = "floor plan";
    timeline({{"Plan", [picture](Object& t) { t.addComponent<showDocument>().documentImage = picture; }},
              {"B", {}}});
    // The hint panel slides its box in too; only the slides at 0 and 2 s are the document's.
    auto slidesAt = [this](double t) {
        // Counts slides by time, not in total, because another panel uses the same sound.
        auto times = sounds->times("slide");
        return std::count_if(times.begin(), times.end(), [t](double at) { return near(at, t); });
    };
    // The press at 1 s is too early to count. At 1.4 s the box is still up, so it was ignored and
    // not merely delayed.
    play({{1, press()}}, 1.4);
    EXPECT_TRUE(said("document: floor plan"));
    EXPECT_TRUE(shownBox(hud.document));
    EXPECT_EQ(slidesAt(0), 1);
    // The press at 2 s is accepted and the one at 2.5 s falls into the one-second wait. B at 3 s
    // shows that the wait was not restarted, which would give 3.5 s.
    play({{2, press()}, {2.5, press()}}, 4);
    // An assertion that stops the test, because the next line reads element 0 and needs it to
    // exist. The count of one also shows that the early press made no sound.
    ASSERT_EQ(sounds->times("pop").size(), 1u) << "after the accepted press further presses do nothing";
    EXPECT_TRUE(near(sounds->times("pop")[0], 2));
    EXPECT_EQ(slidesAt(2), 1);
    EXPECT_TRUE(said("document hidden"));
    EXPECT_TRUE(near(shownAt("B"), 3));
}

// --- fader, menu bar, flash -------------------------------------------------------------------

TEST_F(Presentation, FaderStartsItsFadesAfterTheDelay) {
    // The level's own fade from black is over by 3 s.
    struct Case {
        // The bounds describe the fade just after the 3 s delay. From black, the screen is still
        // nearly opaque 0.05 s in; fading in, it is about half covered after 0.5 s; with neither
        // flag it stays clear.
        bool fromBlack, in;
        double lookAt;
        float low, high;
    } cases[] = {
        {true, false, 3.05, 0.95f, 1.0f}, {false, true, 3.5, 0.3f, 0.7f}, {false, false, 3.5, 0.0f, 0.0f}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        timeline({{"Fade", [&c](Object& t) {
                       auto& f = t.addComponent<showFader>();
                       f.fadeOutFromBlack = c.fromBlack;
                       f.fadeIn = c.in;
                       f.delay = 3;
                   }}});
        // Just short of the delay: an opacity of 0 here rules out an early start, and from black
        // it shows that the screen is not darkened in advance.
        play({}, 2.95);
        EXPECT_EQ(screenFader::opacity(), 0.0f);
        play({}, c.lookAt);
        EXPECT_GE(screenFader::opacity(), c.low) << c.fromBlack << c.in;
        EXPECT_LE(screenFader::opacity(), c.high) << c.fromBlack << c.in;
    }
}

TEST_F(Presentation, MenubarAndFlash) {
    // The first step leaves showMenuBar at its default, so this also fixes that a menu bar step
    // shows the bar unless told otherwise.
    timeline({{"Bar on", [](Object& t) { t.addComponent<showMenubar>(); }},
              {"Bar off", [](Object& t) { t.addComponent<showMenubar>().showMenuBar = false; }},
              {"Flash", [](Object& t) { t.addComponent<specialEffect>(); }}});
    step();
    EXPECT_TRUE(hud.menubar->activeSelf());
    timeLineController::moveNext();
    step();
    EXPECT_FALSE(hud.menubar->activeSelf());
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(said("flash"));
}

// --- objects in the world ---------------------------------------------------------------------

TEST_F(StepTest, MiniGameShowsItsFirstChildAndItsCameraOnlyWhenAsked) {
    for (bool useCamera : {false, true}) {
        resetRun();
        SetUp();
        Object& game = object("Sorting game");
        // Created before the camera so that it is the game's first child, the one the step has to
        // activate.
        Object& board = object("Board", {}, &game);
        board.setActive(false);
        Object& eye = object("Game camera", {}, &game);
        auto& camera = eye.addComponent<Camera>();
        // Off from the start, so if it is on later the step did it. The case without useCamera
        // expects it to stay off past the 0.1 s mark as well.
        camera.setEnabled(false);
        timeline({{"Play", [useCamera](Object& t) {
                       auto& g = t.addComponent<show3DGame>();
                       g.objectToShow = "Sorting game";
                       g.useGameCamera = useCamera;
                   }}});
        step();
        EXPECT_TRUE(board.activeSelf());
        EXPECT_TRUE(gameController::playingGame);
        EXPECT_TRUE(appManager::mapDisabled);
        EXPECT_FALSE(camera.enabled()) << "not before 0.1 s";
        play({}, 0.2);
        EXPECT_EQ(camera.enabled(), useCamera);
    }
}

TEST_F(StepTest, QuestionPanelShowsOnlyTheNamedTwoDGame) {
    struct Case {
        std::string name;
        // Expected visibility of the "Sizes" and "Prices" panels, in the order they are created.
        // "Nope" matches neither, so both stay hidden.
        bool first, second;
    } cases[] = {{"Prices", false, true}, {"Nope", false, false}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        std::vector<Object*> panels;
        for (const char* name : {"Sizes", "Prices"}) {
            Object& p = object(name);
            p.setTag("2d game");
            object("Panel", {}, &p).setActive(false);
            panels.push_back(&p);
        }
        // Has the same name as a tagged game and a panel of its own, so a search by name alone
        // could open the wrong one.
        Object& untagged = object("Prices");
        object("Panel", {}, &untagged).setActive(false);
        timeline({{"Ask", [&c](Object& t) { t.addComponent<showQuestion>().gameToShow = c.name; }}});
        step();
        EXPECT_EQ(panels[0]->child(0)->activeSelf(), c.first) << c.name;
        EXPECT_EQ(panels[1]->child(0)->activeSelf(), c.second) << c.name;
        EXPECT_FALSE(untagged.child(0)->activeSelf()) << c.name;
    }
}

TEST_F(StepTest, ShowOnStartActivatesItsObjectWhenTheStepIsCreated) {
    Object& box = object("Parcel");
    box.setActive(false);
    timeline({{"A", {}},
              {"Parcel arrives", [&box](Object& t) { t.addComponent<showOnStart>().objectToShow = &box; }}});
    step();
    // No step() follows the move, so the parcel must become active during moveNext() itself and
    // not on a later frame.
    timeLineController::moveNext();
    EXPECT_TRUE(box.activeSelf()) << "at once, inside the move";
}

class Teleporters : public StepTest {
protected:
    std::vector<Object*> points; // carry the teleporter; the first child is the marker
    Object* named = nullptr;     // the parent of the third point

    // Adds to points without clearing it, so a test that builds the level more than once must
    // empty the list first.
    void level(const std::function<void(showTeleporters&)>& set) {
        {
            World::Construction scope(world());
            for (int i = 0; i < 2; ++i) {
                Object& p = object("Point " + std::to_string(i));
                p.setTag("teleporter");
                p.addComponent<teleporter>();
                object("Marker", {}, &p);
                points.push_back(&p);
            }
            // The name a step asks for belongs to this parent, while the tag and the teleporter
            // sit on its child. This fixes that a point is found through its parent's name.
            named = &object("Stairs");
            Object& p = object("Point 2", {}, named);
            p.setTag("teleporter");
            p.addComponent<teleporter>();
            object("Marker", {}, &p);
            points.push_back(&p);
        }
        timeline({{"Teleport", [set](Object& t) { set(t.addComponent<showTeleporters>()); }}, {"B", {}}});
    }
    // The marker shown and the point offered, for each point.
    std::vector<std::pair<bool, bool>> states() {
        std::vector<std::pair<bool, bool>> out;
        for (Object* p : points)
            out.emplace_back(p->child(0)->activeSelf(), p->getComponent<teleporter>()->active);
        return out;
    }
};

TEST_F(Teleporters, OfferOrWithdrawAllPointsOrTheNamedOne) {
    using S = std::vector<std::pair<bool, bool>>;
    struct Case {
        std::string name;
        bool visible;
        S expected;
    } cases[] = {
        // Every point starts in the opposite state.
        {"", true, {{true, true}, {true, true}, {true, true}}},
        {"Stairs", true, {{false, false}, {false, false}, {true, true}}},
        {"", false, {{false, false}, {false, false}, {false, false}}},
    };
    for (auto& c : cases) {
        resetRun();
        SetUp();
        // Without this the second case would hold six entries, three of them from the level
        // before, and could not equal the three expected pairs.
        points.clear();
        level([&c](showTeleporters& s) {
            s.telporter = c.name;
            s.teleportersVisibility = c.visible;
        });
        // Done before step() so that the step's own change is what gets measured. With "Stairs"
        // and visible, all three points start as false, false and only the third may turn to true,
        // true.
        for (Object* p : points) {
            p->getComponent<teleporter>()->active = !c.visible;
            p->child(0)->setActive(!c.visible);
        }
        step();
        EXPECT_EQ(states(), c.expected) << c.name << c.visible;
    }
}

TEST_F(Teleporters, TeleportingMovesOnWhileTheStepLives) {
    level([](showTeleporters& s) {
        s.teleportersVisibility = true;
        s.triggerNextScene = true;
    });
    step();
    // Raises the teleport event directly, so no player or actual jump is needed. The timeline then
    // stands at index 1, which is B.
    TeleportReceiver::teleported.invoke();
    step();
    EXPECT_EQ(timeLineController::currentScene, 1);
    EXPECT_TRUE(TeleportReceiver::teleported.empty()) << "the removed step stopped listening";
}

// --- cut scene --------------------------------------------------------------------------------

class CutScene : public StepTest {
protected:
    Camera* camera = nullptr;
    AudioSource* source = nullptr;

    // The cameras are the same whatever name is passed in; name is only what the step looks for,
    // so a test can ask for one that does not exist.
    void level(const std::string& name, float seconds) {
        {
            World::Construction scope(world());
            Object& cameras = object("cutscene cameras");
            // Comes before the intro camera, so a step that simply took the first child would
            // switch on the wrong one.
            object("Other cam", {}, &cameras).addComponent<Camera>().setEnabled(false);
            Object& intro = object("Intro cam", {}, &cameras);
            camera = &intro.addComponent<Camera>();
            camera->setEnabled(false);
            source = &intro.addComponent<AudioSource>();
            // Sound and camera both start disabled, so the step has to enable them itself.
            source->setEnabled(false);
        }
        timeline({{"Cut",
                   [=](Object& t) {
                       // The lambda holds copies of name and seconds, so it can still be run after
                       // level() has returned.
                       auto& c = t.addComponent<cutScene>();
                       c.cutSceneObject = name;
                       c.showForSeconds = seconds;
                       c.playSoundEffect = true;
                       c.loopSoundEffect = true;
                   }},
                  {"B", {}}});
    }
};

TEST_F(CutScene, SwitchesToItsCameraWithSoundAndEndsAfterItsTime) {
    level("Intro cam", 2);
    play({}, 1);
    EXPECT_TRUE(log().hasLine("Playing cutscene Intro cam"));
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(source->enabled());
    EXPECT_TRUE(source->loop);
    // The cut scene starts at 0 and lasts 2 s, so B is due at 2 s. Afterwards the source is
    // disabled and its loop flag is cleared again.
    play({}, 3);
    EXPECT_TRUE(near(shownAt("B"), 2));
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(camera->enabled()) << "the cut-scene camera stays";
}

// Both cases give zero seconds, which means no time limit and not an immediate end: B has not come
// after 5 s. A name without a match also leaves the intro camera off and logs nothing.
TEST_F(CutScene, WithoutATimeOrAMatchingCameraItWaits) {
    struct Case {
        std::string name;
        bool found;
    } cases[] = {{"Intro cam", true}, {"Outro cam", false}};
    for (auto& c : cases) {
        resetRun();
        SetUp();
        level(c.name, 0);
        play({}, 5);
        EXPECT_EQ(shownAt("B"), -1) << c.name;
        EXPECT_EQ(camera->enabled(), c.found) << c.name;
        EXPECT_EQ(log().count("Playing cutscene"), c.found ? 1u : 0u) << c.name;
    }
}

} // namespace
