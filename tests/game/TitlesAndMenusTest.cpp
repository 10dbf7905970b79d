// The tutorial titles, the quit prompt, the menu bar, the UI-state marker and the avatar
// selection: what each asks, what each answer does, and the music they share.
#include "engine/Animation.h"
#include "engine/Video.h"
#include "flow/addScene.h"
#include "flow/avatarSectionScreen.h"
#include "flow/avatarSelect.h"
#include "flow/menuBar.h"
#include "flow/quitPrompt.h"
#include "flow/titleController.h"
#include "flow/uiState.h"
#include "game/HudLevel.h"
#include "game/StepLevel.h"

using namespace engine;
using step_level::near;
using step_level::StepTest;

namespace {

class Menus : public StepTest {
protected:
    hud_level::Hud hud;
    void SetUp() override {
        StepTest::SetUp();
        hud = hud_level::build(world());
        // This only registers how to build the scene; the "Startup" object appears once the scene
        // is loaded. startupLoaded() can therefore serve as the sign that the level was left.
        world().addScene("startup", [](World& w) { w.createObject("Startup"); });
        auto music = step_level::clip("level music", 100);
        audioManager::music->clip = music;
    }
    // Compares whole transcript lines, so a prompt matches only with its exact text and both
    // button labels.
    bool said(const std::string& channel, const std::string& line) {
        auto lines = transcript(channel);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool musicPlays() { return audioManager::music->isPlaying(); }
    bool startupLoaded() { return world().find("Startup") != nullptr; }
};

// --- tutorial titles --------------------------------------------------------------------------

class Titles : public Menus {
protected:
    titleController* titles = nullptr;
    Object* video = nullptr;
    void SetUp() override {
        Menus::SetUp();
        timeLineController::tmTitle = "Area 1";
        timeLineController::tmSubTitle = "A first morning";
        World::Construction scope(world());
        Object& sequence = object("Title sequence");
        auto& t = hud_level::text(world(), sequence, "Title");
        auto& s = hud_level::text(world(), sequence, "Subtitle");
        video = &object("Tutorial video");
        auto& player = video->addComponent<VideoPlayer>();
        player.length = 5;
        // When the video reaches its end, the player calls endVideo on the title object. That is
        // how the exit question appears after 5 s without the test asking for it.
        player.onEnd = {{&sequence, "endVideo", {}}};
        titles = &sequence.addComponent<titleController>();
        titles->title = &t;
        titles->subTitle = &s;
        titles->tempVideo = video;
        // The music must be playing beforehand, or the checks for pausing and resuming would have
        // nothing to observe.
        audioManager::music->play();
    }
};

TEST_F(Titles, AuthoredMomentsShowTheTitleAndAskAndSkipEndsTheTutorial) {
    auto clip = std::make_shared<AnimationClip>();
    clip->id = clip->name = "titles";
    clip->length = 8;
    // The events call the controller's methods by name at 0.5 s and 2 s. Playing for 2.5 s passes
    // both and stays well within the 8 s clip.
    clip->events = {{0.5f, "loadText"}, {2, "showPrompt"}};
    auto& animation = titles->gameObject().addComponent<Animation>();
    animation.clip = clip;
    animation.play();
    EXPECT_TRUE(log().hasLine("reset titles"));
    step();
    EXPECT_TRUE(titleController::isReady);
    EXPECT_FALSE(video->activeSelf());
    play({}, 2.5);
    EXPECT_EQ(titleController::Title->text, "Area 1");
    EXPECT_TRUE(said("titles", "title: Area 1 / A first morning"));
    EXPECT_TRUE(said("hud", "prompt: Do you want to watch the tutorial? [Yes] [Skip]"));
    // One event serves the second button whatever its label. It means "Skip" under the first
    // question and "No" under the exit question, so the effect depends on which prompt was shown
    // last.
    hud.controller->noButtonEvent(); // "Skip"
    EXPECT_TRUE(titleController::isFinished);
    EXPECT_TRUE(musicPlays());
    EXPECT_TRUE(uiController::yesPress.empty() && uiController::noPress.empty()) << "no longer listening";
}

TEST_F(Titles, WatchingPausesTheMusicAndTheExitQuestionDecides) {
    step();
    // Called directly, so this test needs no animation clip to reach the question.
    titles->showPrompt();
    hud.controller->yesButtonEvent();
    EXPECT_TRUE(video->activeSelf());
    EXPECT_TRUE(audioManager::music->isPaused());
    EXPECT_TRUE(said("titles", "video started"));
    play({}, 5.2); // the video ends at 5 s and asks
    EXPECT_TRUE(said("titles", "video ended"));
    EXPECT_TRUE(said("hud", "prompt: Do you want to exit the tutorial? [Yes] [No]"));
    hud.controller->noButtonEvent(); // "No" keeps the video
    EXPECT_TRUE(video->activeSelf());
    EXPECT_TRUE(audioManager::music->isPaused());
    EXPECT_FALSE(titleController::isFinished) << "the 6-second skip is not up yet";
    // The answer "No" has used up the exit question, so it is raised again by hand before "Yes" is
    // pressed.
    titles->endVideo();
    hud.controller->yesButtonEvent(); // "Yes" ends the tutorial
    EXPECT_TRUE(titleController::isFinished);
    EXPECT_TRUE(musicPlays());
}

TEST_F(Titles, FinishedUnloadsTheTitlesBesideTheLevel) {
    world().addScene("titles",
                     [](World& w) { w.createObject("Titles root").addComponent<titleController>(); });
    object("Level").addComponent<addScene>().sceneToAdd = "titles";
    play({}, 0.2);
    ASSERT_NE(world().find("Titles root"), nullptr);
    EXPECT_NE(world().find("Level"), nullptr) << "beside, not instead";
    // Sent by name to the root of the added scene, as an animation event would do. The scene is
    // gone after the following step, while the level beside it remains.
    world().find("Titles root")->sendMessage("finished");
    step();
    EXPECT_EQ(world().find("Titles root"), nullptr);
    EXPECT_NE(world().find("Level"), nullptr);
}

// --- quit prompt ------------------------------------------------------------------------------

class Quit : public Menus {
protected:
    VR_Controller* vr = nullptr;
    void SetUp() override {
        Menus::SetUp();
        World::Construction scope(world());
        Object& prompt = object("VR prompt");
        Object& box = object("box", {}, &prompt);
        auto& message = hud_level::text(world(), box, "message");
        for (const char* b : {"yes", "no"}) hud_level::text(world(), object(b, {}, &box), "label");
        vr = &object("VR").addComponent<VR_Controller>();
        vr->prompt = &prompt;
        vr->promptMessage = &message;
        // quitPrompt shares its object with VR_Controller, so a message sent to that object can
        // reach both. It also gets the same text object the prompt writes to, which lets it see
        // when another question has taken the place of its own.
        vr->gameObject().addComponent<quitPrompt>().currentMess = &message; // beside the prompt's host
    }
    // Returns the key press as a function, so that play() can carry it out at a chosen time within
    // its run.
    std::function<void()> escape() {
        return [this] { world().input().pressKey("escape"); };
    }
};

TEST_F(Quit, EscapeAsksOnThePointerPromptAndYesLeavesTheLevel) {
    play({{0.1, escape()}}, 0.2);
    EXPECT_TRUE(said("hud", "pointer prompt: Do you want to quit? [Yes] [No]"));
    // Answering "No" must also end the listening. A subscription left behind would let the yes
    // button of some later prompt quit the level.
    vr->noButtonEvent();
    EXPECT_EQ(sounds->times("select").size(), 1u);
    EXPECT_TRUE(VR_Controller::yesPress.empty());
    // Two presses at the same moment raise the question twice but may leave only one subscriber.
    play({{0.3, escape()}, {0.3, escape()}}, 0.5);
    EXPECT_EQ(VR_Controller::yesPress.size(), 1u) << "listens once";
    vr->yesButtonEvent();
    step();
    EXPECT_TRUE(startupLoaded());
}

TEST_F(Quit, ThePointerPromptsOwnButtonsDoNotQuitUnasked) {
    // Escape was never pressed here, so quitPrompt has asked nothing. The message below still
    // reaches its object, and the level must stay loaded.
    VR_Controller::showPrompt("Sign now?", "Sign", "Skip");
    vr->gameObject().sendMessage("yesButtonEvent"); // what the prompt's yes button sends
    step();
    EXPECT_FALSE(startupLoaded());
}

TEST_F(Quit, AReplacedPromptTextEndsTheListening) {
    play({{0.1, escape()}}, 0.2);
    VR_Controller::showPrompt("Sign for the parcel?", "Sign", "Later");
    // Gives quitPrompt a frame to notice the changed text and unsubscribe before the yes button is
    // pressed for the parcel question.
    step();
    EXPECT_TRUE(VR_Controller::yesPress.empty());
    vr->yesButtonEvent();
    step();
    EXPECT_FALSE(startupLoaded());
}

// --- menu bar ---------------------------------------------------------------------------------

class Bar : public Menus {
protected:
    menuBar* bar = nullptr;
    Object* helpMenu = nullptr;
    Object* gameMenu = nullptr;
    ui::Text* musicLabel = nullptr;
    void SetUp() override {
        Menus::SetUp();
        World::Construction scope(world());
        helpMenu = &hud_level::element(world(), hud.menubar, "Help menu");
        gameMenu = &hud_level::element(world(), hud.menubar, "Game menu");
        auto& musicOption = hud_level::button(world(), *gameMenu, "Music", {0, 0}, hud.menubar, "menuOption");
        // The menu bar is still inactive at this point and is switched on only at the end of the
        // setup, so the search has to include inactive objects.
        musicLabel = musicOption.gameObject().getComponentInChildren<ui::Text>(Inactive::Include);
        bar = &hud.menubar->addComponent<menuBar>();
        bar->helpMenu = helpMenu;
        bar->gameMenu = gameMenu;
        bar->menuOptions = {&musicOption};
        hud.menubar->setActive(true); // shown by a menu-bar step
    }
};

TEST_F(Bar, MusicOptionSwitchesTheMusicAndItsLabel) {
    // Fixes the starting state. The label names what the next press will do, not what is playing:
    // with the music off it reads "music on".
    audioManager::playMusic = false;
    step();
    EXPECT_FALSE(helpMenu->activeSelf() || gameMenu->activeSelf()) << "both closed at first";
    EXPECT_EQ(musicLabel->text, "music on");
    bar->menuPressed();
    EXPECT_TRUE(gameMenu->activeSelf());
    bar->menuOption(0);
    EXPECT_TRUE(musicPlays());
    EXPECT_TRUE(audioManager::playMusic);
    EXPECT_EQ(musicLabel->text, "music off");
    EXPECT_FALSE(gameMenu->activeSelf());
    bar->menuOption(0);
    EXPECT_FALSE(musicPlays());
    EXPECT_FALSE(audioManager::playMusic);
    EXPECT_EQ(musicLabel->text, "music on");
    // Opening the menu gives the one click, and the two option presses give the two select sounds.
    EXPECT_EQ(sounds->times("click").size(), 1u);
    EXPECT_EQ(sounds->times("select").size(), 2u);
}

TEST_F(Bar, HelpOptionsCloseTheMenuAndOnlyOneOpensHelp) {
    step();
    bar->helpPressed();
    EXPECT_TRUE(helpMenu->activeSelf());
    // Opening the game menu closes the help menu, which has to be opened again before an option is
    // chosen.
    bar->menuPressed();
    EXPECT_FALSE(helpMenu->activeSelf()) << "one menu at a time";
    bar->helpPressed();
    bar->helpOption(2);
    EXPECT_FALSE(helpMenu->activeSelf());
    EXPECT_FALSE(hud.help->activeSelf()) << "option 2 only closes the menu";
    EXPECT_TRUE(log().hasLine("help option 2"));
    EXPECT_EQ(sounds->times("select").size(), 1u);
    // Works although option 2 has just closed the menu: the option call does not depend on the
    // menu being open.
    bar->helpOption(1);
    EXPECT_TRUE(hud.help->activeSelf());
}

TEST_F(Bar, OnlyItsOwnQuitQuestionsYesQuitsAndOnlyWhileActive) {
    step();
    // Nothing has been asked by the menu bar yet, so this yes belongs to the tutorial question
    // alone.
    uiController::showPrompt("Do you want to watch the tutorial?", "Yes", "Skip");
    hud.controller->yesButtonEvent();
    step();
    EXPECT_FALSE(startupLoaded()) << "another prompt's yes does not quit";
    bar->menuOption(1);
    EXPECT_TRUE(said("hud", "prompt: Are you sure you want to quit the game? [Quit] [Play]"));
    // The bar is hidden while its question is open. The yes pressed now is ignored, but the
    // subscription is kept, not dropped.
    hud.menubar->setActive(false);
    hud.controller->yesButtonEvent();
    step();
    EXPECT_FALSE(startupLoaded()) << "inactive: nothing";
    EXPECT_EQ(uiController::yesPress.size(), 1u) << "and still listening";
    hud.menubar->setActive(true);
    // Shows the same question directly instead of through menuOption(1), so the quit that follows
    // comes from the listener kept since before the bar was hidden.
    uiController::showPrompt(menuBar::quitQuestion, "Quit", "Play");
    hud.controller->yesButtonEvent();
    step();
    EXPECT_TRUE(startupLoaded());
}

// --- UI state and avatars ---------------------------------------------------------------------

TEST_F(Menus, UiStateHoldsUIopenAndWithNonButtonOnlyDecidesWhilePressed) {
    Object& layer = object("Layer");
    auto& state = layer.addComponent<uiState>();
    EXPECT_TRUE(uiController::UIopen) << "set when created";
    step();
    // Cleared by hand to show that the state is written again in the next frame and not just once
    // at creation.
    uiController::UIopen = false;
    step();
    EXPECT_TRUE(uiController::UIopen);
    state.nonButton = true;
    // Both starting values are tried over three frames, since a state that forced one value would
    // still pass with the other. The loop ends with true, so the false expected after the press
    // below is a real change.
    for (bool before : {false, true}) {
        uiController::UIopen = before;
        step(3);
        EXPECT_EQ(uiController::UIopen, before) << "no button held: left alone";
    }
    world().input().setPointer({5, 5}); // over nothing tagged "UI"
    world().input().setPrimary(true);
    step();
    EXPECT_FALSE(uiController::UIopen);
    hud.canvas->destroy();
    step();
    layer.setActive(false);
    EXPECT_TRUE(log().hasLine("UIcontroller has been removed."));
}

class AvatarReceiver : public Behaviour {
    ENGINE_BEHAVIOUR(AvatarReceiver)
public:
    std::vector<int> skins;
    // Registers the method as a message, so it can be called by name on the player object. The
    // recorded list keeps the order and number of the calls.
    static void describe(ClassBuilder<AvatarReceiver>& c) { ENGINE_MESSAGES(c, switchAvatarSkin); }
    void switchAvatarSkin(int sel) { skins.push_back(sel); }
};

TEST_F(Menus, AnAvatarPressSwitchesTheSkinAndAdvancesOnceAndASecondSelectionShowsAgain) {
    auto& skins = object("Player").addComponent<AvatarReceiver>();
    Object* box = nullptr;
    {
        World::Construction scope(world());
        box = &hud_level::element(world(), hud.avatarSelection, "box");
        hud_level::animated(*box);
        hud.avatarSelection->addComponent<avatarSectionScreen>();
    }
    // Two selections in a row show that the second step subscribes anew after the first has
    // finished. The third step shows when the timeline has moved past both.
    timeline({{"Choose", [](Object& t) { t.addComponent<avatarSelect>(); }},
              {"Again", [](Object& t) { t.addComponent<avatarSelect>(); }},
              {"After", {}}});
    play({}, 0.2);
    EXPECT_TRUE(hud_level::visible(box));
    EXPECT_TRUE(said("hud", "avatar selection"));
    hud.avatarSelection->sendMessage("avatarPressed", 2);
    // Were this press counted, skin 3 would be recorded as well, or the timeline could run past
    // "Again". The checks below expect only skin 2 and "After" still not shown, for which shownAt
    // gives -1.
    hud.avatarSelection->sendMessage("avatarPressed", 3); // the same frame: the step listens once
    EXPECT_FALSE(hud_level::visible(box));
    play({}, 0.4);
    EXPECT_EQ(skins.skins, (std::vector<int>{2}));
    EXPECT_TRUE(log().hasLine("Avatar selected: 2"));
    EXPECT_GE(shownAt("Again"), 0);
    EXPECT_EQ(shownAt("After"), -1);
    EXPECT_TRUE(hud_level::visible(box)) << "the second selection is shown again";
    hud.avatarSelection->sendMessage("avatarPressed", 1);
    play({}, 0.6);
    EXPECT_EQ(skins.skins, (std::vector<int>{2, 1})) << "the second step listens from its start";
    EXPECT_GE(shownAt("After"), 0);
}

} // namespace
