// The login screen in both modes: set-up, the main panel a second after the start, the login
// panel, the length rule, the verdicts and their messages, guest play on and offline, the
// loading panel, the headset's quit prompt and the canvas's pixel density.
#include "flow/menu.h"

#include "common/Fixture.h"
#include "engine/Camera.h"
#include "engine/Cloud.h"
#include "engine/ui/Ui.h"
#include "results/dataControl.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Builds the menu scene in code and plays the server through a scripted cloud. A test calls build
// once for a phone or a headset, then drives the menu by message name and reads the panels, the
// "menu" transcript and dataControl's static fields.
class MenuTest : public EngineTest {
protected:
    // Borrowed pointer: build hands ownership to the world's services.
    ScriptedCloud* cloud = nullptr;
    menu* screen = nullptr;
    // The cloud's callback reads this at each login request, so a test can change the next verdict
    // after the scene has been built.
    CloudAnswer loginAnswer{200, {}, "", {}};

    // The menu scene in code; the level's "Area1" is an empty stand-in.
    void build(bool headset) {
        cloud = &world().services().install(std::make_unique<ScriptedCloud>());
        // Everything but a login gets a 404, so the sync that starts with the main panel finds
        // nothing on the server.
        cloud->answer = [this](const CloudRequest& r) {
            if (r.url.ends_with("/login")) return loginAnswer;
            return CloudAnswer{404, {}, "{}", {}};
        };
        world().addScene("Area1", [](World& w) { w.createObject("Level"); });
        // The scope stays open until build returns. The menu is added early and wired up
        // afterwards, so it must not start before its last field is set.
        World::Construction build(world());
        world().createObject("DataControl").addComponent<dataControl>().projectPrefix = "demo";
        // A bare object without the component. The menu is expected to replace it with a working
        // one.
        world().createObject("EventSystem");
        auto& o = world().createObject("Menu");
        screen = &o.addComponent<menu>();
        auto make = [this](const char* name, Object* parent = nullptr) -> Object& {
            return world().createObject(name, parent);
        };
        screen->isVR = headset;
        screen->vrmess = &make("VR message");
        screen->vr = &make("VR rig");
        Object& vrCam = make("VR camera", screen->vr.get());
        vrCam.addComponent<Camera>();
        screen->Vrcam = &vrCam;
        Object& phoneCam = make("Phone camera");
        phoneCam.addComponent<Camera>();
        screen->mobileCam = &phoneCam;
        Object& canvas = make("Canvas");
        canvas.addComponent<ui::Canvas>().renderMode = ui::RenderMode::ScreenSpaceCamera;
        screen->canvas = &canvas;
        screen->menubox = &make("Main panel", &canvas);
        screen->loginbox = &make("Login panel", &canvas);
        screen->userName = &make("User name", screen->loginbox.get()).addComponent<ui::InputField>();
        screen->password = &make("Password", screen->loginbox.get()).addComponent<ui::InputField>();
        screen->vrKeyboard = &make("Keyboard panel", &canvas);
        screen->vrUsername = &make("VR user name", screen->vrKeyboard.get()).addComponent<ui::InputField>();
        screen->vrPassword = &make("VR password", screen->vrKeyboard.get()).addComponent<ui::InputField>();
        screen->logos = &make("Logos", &canvas);
        screen->loading = &make("Loading", &canvas);
        // The order of the two children counts: errorText reads the message as child 1, after the
        // title.
        Object& error = make("Error", &canvas);
        make("Title", &error);
        make("Message", &error).addComponent<ui::Text>();
        screen->error = &error;
        screen->prompt = &make("Quit prompt", &canvas);
    }
    // Methods are named by strings here, so renaming one in menu means changing the tests as well;
    // the compiler will not notice.
    void send(const char* message) { screen->gameObject().sendMessage(message); }
    std::vector<std::string> menuLines() const {
        std::vector<std::string> out;
        for (auto& l : engine::world().transcript().lines())
            if (l.channel == "menu") out.push_back(l.text);
        return out;
    }
    // Reads the object's own flag, so a hidden parent does not matter. An empty reference counts
    // as not shown, which means that a check for a hidden panel also passes when the panel is
    // missing.
    bool shown(const ObjectRef& o) const { return o.get() && o.get()->activeSelf(); }
    ui::InputField& field(const Ref<ui::InputField>& f) { return *f.get(); }
    std::string errorText() { return screen->error.get()->child(1)->getComponent<ui::Text>()->text; }
    // Waiting for the cloud before each frame lets that frame see answers to requests sent
    // earlier, so the result does not depend on timing.
    void settle(int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            cloud->waitForAnswers();
            step();
        }
    }
    // Fills the phone's fields. In the headset the login uses vrUsername and vrPassword, which the
    // last test sets itself.
    void submit(const std::string& name, const std::string& pass) {
        field(screen->userName).setText(name);
        field(screen->password).setText(pass);
        send("login");
        settle();
    }
};

TEST_F(MenuTest, OnAPhoneTheMainPanelComesASecondAfterTheStartWithTheSync) {
    build(false);
    EXPECT_TRUE(log().hasLine("Mobile Mode ENABLED"));
    EXPECT_FALSE(shown(screen->vr));
    EXPECT_FALSE(shown(screen->Vrcam));
    EXPECT_FALSE(shown(screen->loginbox));
    EXPECT_FALSE(shown(screen->menubox));
    EXPECT_EQ(screen->canvas.get()->getComponent<ui::Canvas>()->worldCamera.get(),
              screen->mobileCam.get()->getComponent<Camera>());
    // At this point the old object and its replacement are both still in the world, and one frame
    // later just the one with the component is left.
    ASSERT_EQ(world().findAllNamed("EventSystem").size(), 2u) << "the old one goes at the end of the frame";
    step();
    EXPECT_EQ(world().findAllNamed("EventSystem").size(), 1u);
    EXPECT_NE(world().find("EventSystem")->getComponent<ui::EventSystem>(), nullptr);
    EXPECT_FALSE(shown(screen->error));
    // One frame plus 0.95 s is still short of the second; the next 0.1 s crosses it.
    advance(0.95f);
    EXPECT_FALSE(shown(screen->menubox));
    advance(0.1f);
    EXPECT_TRUE(shown(screen->menubox));
    EXPECT_EQ(menuLines(), std::vector<std::string>{"main panel"});
    EXPECT_TRUE(log().contains("**Sync path: <server>/results")) << "the sync began";
    send("showLogin");
    EXPECT_TRUE(shown(screen->loginbox));
    EXPECT_FALSE(shown(screen->menubox));
    EXPECT_EQ(menuLines().back(), "login panel");
}

TEST_F(MenuTest, ShortNamesOrPasswordsAreIgnoredAndFourAndFourStartTheCheck) {
    build(false);
    advance(1.1f);
    send("showLogin");
    // The first two pairs each have one entry of three characters. The third name is three
    // characters long but eight bytes in UTF-8, so it shows that characters are counted and not
    // bytes. The accepted pair is last because its name and password are read from dataControl
    // after the loop.
    struct Case {
        const char* name;
        const char* pass;
        bool checks;
    } cases[] = {{"ann", "anna-pass", false},
                 {"anna", "abc", false},
                 {"é漢字", "abcd", false},
                 {"anna", "abcd", true}};
    for (auto& c : cases) {
        const auto sent = cloud->requests.size();
        // A starting value other than 0, since starting a check sets the state to 0. If the login
        // is ignored, the 7 is still there.
        dataControl::connectionState = 7;
        field(screen->userName).setText(c.name);
        field(screen->password).setText(c.pass);
        send("login");
        EXPECT_EQ(dataControl::connectionState == 0, c.checks) << c.name << " / " << c.pass;
        settle();
        EXPECT_EQ(cloud->requests.size() > sent, c.checks) << c.name << " / " << c.pass;
    }
    EXPECT_EQ(dataControl::username, "anna");
    EXPECT_EQ(dataControl::password, "abcd");
}

TEST_F(MenuTest, EachVerdictShowsItsMessageAndAFailureClearsBothFields) {
    build(false);
    advance(1.1f);
    // Statuses 409 and 403 have messages of their own. A server error and status 0, where no HTTP
    // answer came at all, share the general one.
    struct Case {
        int status;
        const char* message;
    } cases[] = {
        {409, "You have already completed the game. Play as a Guest if you want to play again."},
        {403, "No such username or password. Please check your details and try again."},
        {503, "Login failed, Please try again."},
        {0, "Login failed, Please try again."},
    };
    for (auto& c : cases) {
        send("showLogin");
        loginAnswer = {c.status, "connection refused", "{}", {}};
        submit("anna", "anna-pass");
        EXPECT_EQ(menuLines().back(), std::string("error: ") + c.message) << c.status;
        EXPECT_EQ(errorText(), c.message);
        EXPECT_TRUE(shown(screen->error));
        EXPECT_FALSE(shown(screen->loginbox));
        EXPECT_FALSE(shown(screen->menubox)) << "the main panel comes back only through showMenu";
        EXPECT_EQ(field(screen->userName).text(), "");
        EXPECT_EQ(field(screen->password).text(), "");
        // Leaves the error and returns to the main panel, so the next case starts from the same
        // place.
        send("showMenu");
        EXPECT_FALSE(shown(screen->error));
        EXPECT_TRUE(shown(screen->menubox));
    }
    send("showLogin");
    // A successful login needs more than the status: this answer carries a token in its body.
    loginAnswer = {200, {}, "{\"token\":\"" + std::string(96, 'a') + "\"}", {}};
    submit("anna", "anna-pass");
    EXPECT_EQ(dataControl::connectionState, 1);
    EXPECT_TRUE(log().hasLine("logged in as anna"));
    EXPECT_EQ(menuLines().back(), "loading");
    EXPECT_TRUE(shown(screen->loading));
    EXPECT_FALSE(shown(screen->loginbox));
    // Loading takes an unknown number of frames, so the test steps until the scene is there.
    EXPECT_TRUE(stepUntil([this] { return world().isSceneLoaded("Area1"); }));
}

TEST_F(MenuTest, OfflineTheLoginIsRefusedForTwoSecondsAndGuestsPlayWithNothingStored) {
    // Set before build, so that the menu is already offline when it starts.
    dataControl::noConnection = true;
    build(false);
    advance(1.1f);
    EXPECT_TRUE(log().hasLine("Offline: nothing is synced or uploaded"));
    // Offline this leads to the error instead of the login panel.
    send("showLogin");
    const std::string offline = "You are not connected to the internet. Try again later or play as a guest.";
    EXPECT_EQ(menuLines().back(), "error: " + offline);
    EXPECT_EQ(errorText(), offline);
    EXPECT_FALSE(shown(screen->loginbox));
    // The message lasts two seconds: it is still there at 1.9 s and gone at 2.1 s, when the main
    // panel returns without any input.
    advance(1.9f);
    EXPECT_TRUE(shown(screen->error));
    advance(0.2f);
    EXPECT_FALSE(shown(screen->error));
    EXPECT_TRUE(shown(screen->menubox));
    EXPECT_EQ(menuLines().back(), "main panel");

    send("playAsGuest");
    // State 0 is the offline guest. With a connection the same button gives 2, as the next test
    // shows.
    EXPECT_EQ(dataControl::connectionState, 0);
    EXPECT_EQ(dataControl::username, "guest");
    EXPECT_EQ(menuLines().back(), "loading");
    EXPECT_TRUE(stepUntil([this] { return world().isSceneLoaded("Area1"); }));
}

TEST_F(MenuTest, OnlineGuestsPlayAsTwo) {
    build(false);
    advance(1.1f);
    send("playAsGuest");
    EXPECT_EQ(dataControl::connectionState, 2);
    EXPECT_EQ(dataControl::username, "guest");
    EXPECT_TRUE(shown(screen->loading));
    EXPECT_FALSE(shown(screen->menubox));
}

TEST_F(MenuTest, InTheHeadsetTheBackButtonOpensTheQuitPromptAndThenQuits) {
    build(true);
    EXPECT_TRUE(dataControl::isVr);
    EXPECT_TRUE(shown(screen->vr));
    EXPECT_FALSE(shown(screen->mobileCam));
    EXPECT_FALSE(shown(screen->loading));
    EXPECT_TRUE(shown(screen->logos));
    EXPECT_EQ(screen->canvas.get()->getComponent<ui::Canvas>()->worldCamera.get(),
              screen->Vrcam.get()->getComponent<Camera>());
    // Waits until the main panel is up, so that the prompt has something to replace.
    advance(1.1f);
    world().input().pressKey("escape");
    step();
    EXPECT_EQ(screen->quitState, 1);
    EXPECT_TRUE(shown(screen->prompt));
    EXPECT_FALSE(shown(screen->menubox));
    EXPECT_EQ(menuLines().back(), "quit prompt");
    send("closePrompt");
    EXPECT_EQ(screen->quitState, 0);
    EXPECT_TRUE(shown(screen->menubox));
    EXPECT_FALSE(shown(screen->prompt));
    // After closePrompt the count starts again, so it takes two more presses: the first opens the
    // prompt and the second quits. The frame between them makes them two separate presses.
    world().input().pressKey("escape");
    step();
    world().input().pressKey("escape");
    step();
    EXPECT_TRUE(world().quitRequested());
    EXPECT_TRUE(log().hasLine("quit app"));
}

TEST_F(MenuTest, OnAPhoneTheBackButtonDoesNothing) {
    build(false);
    advance(1.1f);
    // The same key as in the headset test, here with isVR false: no prompt opens and no quit is
    // requested.
    world().input().pressKey("escape");
    step();
    EXPECT_EQ(screen->quitState, 0);
    EXPECT_FALSE(shown(screen->prompt));
    EXPECT_FALSE(world().quitRequested());
}

TEST_F(MenuTest, TheCanvasRendersAtFiftyWhileTheHeadsetKeyboardIsOpen) {
    build(true);
    advance(1.1f);
    auto* canvas = screen->canvas.get()->getComponent<ui::Canvas>();
    EXPECT_EQ(canvas->dynamicPixelsPerUnit, 100.0f);
    send("showLogin");
    EXPECT_TRUE(shown(screen->vrKeyboard));
    // The density changes in a frame and not in showLogin itself, so one frame has to pass before
    // it is read.
    step();
    EXPECT_EQ(canvas->dynamicPixelsPerUnit, 50.0f);
    field(screen->vrUsername).setText("anna");
    // Three characters, one short of the minimum. The press is ignored, so the name typed in the
    // field survives it.
    field(screen->vrPassword).setText("bad");
    send("login");
    EXPECT_EQ(field(screen->vrUsername).text(), "anna") << "too short: nothing happens";
    field(screen->vrPassword).setText("wrong-pass");
    // A refusal clears the fields and closes the keyboard, and with the keyboard gone the density
    // returns to 100.
    loginAnswer = {403, {}, "{}", {}};
    send("login");
    settle();
    EXPECT_EQ(field(screen->vrUsername).text(), "") << "the headset's fields are cleared";
    EXPECT_FALSE(shown(screen->vrKeyboard));
    EXPECT_EQ(canvas->dynamicPixelsPerUnit, 100.0f);
}

} // namespace
