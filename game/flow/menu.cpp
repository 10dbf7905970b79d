/*
 * Drives the login screen by switching panels on and off and by passing the player's choice
 * through dataControl's statics. awake picks the camera and panels for the mode, and a delayed
 * call opens the main panel. From there login stores the credentials and leaves a routine polling
 * connectionState, while guest play sets that state itself; a successful login and guest play both
 * end in loadScene. Failures go through loginFail, which fills the error panel. quitState decides
 * whether Escape asks or quits.
 */
#include "flow/menu.h"

#include "engine/Camera.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "results/dataControl.h"

namespace {

void setActive(const engine::ObjectRef& ref, bool active) {
    if (engine::Object* o = ref.get()) o->setActive(active);
}

void shows(const std::string& line) { engine::world().transcript().add("menu", line); }

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t characters(const std::string& text) {
    // A byte of the form 10xxxxxx continues a character: "é" is C3 A9, and A9 & C0 gives 80, so
    // the two bytes count as one.
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

void useCamera(const engine::ObjectRef& canvasObject, const engine::ObjectRef& cameraObject) {
    engine::Object* o = canvasObject.get();
    auto* canvas = o ? o->getComponent<engine::ui::Canvas>() : nullptr;
    if (!canvas) return;
    engine::Object* cam = cameraObject.get();
    // A missing camera object clears the canvas's camera instead of leaving the earlier one.
    canvas->worldCamera = cam ? cam->getComponent<engine::Camera>() : nullptr;
}

} // namespace

void menu::describe(engine::ClassBuilder<menu>& c) {
    ENGINE_FIELDS(c, isVR, vrmess, vr, Vrcam, mobileCam, canvas, menubox, loginbox, logos, loading, error,
                  userName, password, vrKeyboard, vrUsername, vrPassword, prompt);
    ENGINE_MESSAGES(c, showLogin, login, playAsGuest, showMenu, closePrompt, quitApp, timeOut);
}

void menu::awake() {
    auto& w = gameObject().world();
    // The later methods read the mode from dataControl, so it is copied before anything else uses
    // it.
    dataControl::isVr = isVR;
    setActive(vrKeyboard, false);
    setActive(menubox, false);
    setActive(prompt, false);
    if (isVR) {
        setActive(vr, true);
        setActive(mobileCam, false);
        useCamera(canvas, Vrcam);
        setActive(loading, false);
        setActive(logos, true);
    } else {
        if (auto old = w.findAllNamed("EventSystem"); !old.empty()) {
            for (engine::Object* o : old) o->destroy();
            engine::ui::createEventSystem(w);
        }
        useCamera(canvas, mobileCam);
        setActive(vr, false);
        setActive(Vrcam, false);
        setActive(loginbox, false);
        w.log().info("Mobile Mode ENABLED");
    }
}

void menu::start() {
    setActive(error, false);
    invoke(&menu::starting2, 1.0f);
}

void menu::starting2() {
    dataControl::starting();
    showMain();
}

void menu::showMain() {
    setActive(menubox, true);
    shows("main panel");
}

void menu::update() {
    auto& w = gameObject().world();
    if (engine::Object* o = canvas.get())
        if (auto* c = o->getComponent<engine::ui::Canvas>()) {
            engine::Object* keyboard = vrKeyboard.get();
            c->dynamicPixelsPerUnit = keyboard && keyboard->activeInHierarchy() ? 50.0f : 100.0f;
        }
    if (dataControl::isVr && w.input().keyDown("escape")) {
        // The first Escape finds 0 and asks, which sets 1; the second finds 1 and quits.
        // closePrompt puts it back to 0.
        if (quitState == 1)
            quitApp();
        else
            showPrompt();
    }
}

void menu::showPrompt() {
    quitState = 1;
    showMenu();
    // showMenu has just opened the main panel along with closing the others, so it must be hidden
    // after that call.
    setActive(menubox, false);
    setActive(prompt, true);
    shows("quit prompt");
}

void menu::closePrompt() {
    quitState = 0;
    showMain();
    setActive(prompt, false);
}

void menu::quitApp() {
    gameObject().world().log().info("quit app");
    gameObject().world().quit();
}

void menu::showMenu() {
    setActive(error, false);
    setActive(loginbox, false);
    setActive(vrKeyboard, false);
    showMain();
}

void menu::showLogin() {
    if (dataControl::noConnection) {
        loginFail("You are not connected to the internet. Try again later or play as a guest.");
        // Takes the error down again; returning here keeps the login panel closed.
        invoke(&menu::showMenu, 2.0f);
        return;
    }
    setActive(menubox, false);
    setActive(dataControl::isVr ? vrKeyboard : loginbox, true);
    setActive(error, false);
    shows("login panel");
}

void menu::login() {
    // A second submit would start a second routine waiting on the same state.
    if (m_waiting) return;
    auto* nameField = (dataControl::isVr ? vrUsername : userName).get();
    auto* passwordField = (dataControl::isVr ? vrPassword : password).get();
    const std::string name = nameField ? nameField->text() : std::string();
    const std::string pass = passwordField ? passwordField->text() : std::string();
    // Checked before dataControl is written, so a short entry leaves the stored credentials as
    // they were: "anna" passes, "ann" does not.
    if (characters(name) < 4 || characters(pass) < 4) return;
    dataControl::username = name;
    dataControl::password = pass;
    dataControl::login();
    startRoutine(waitForLogin());
}

engine::Routine menu::waitForLogin() {
    // 0 means no verdict yet, so the routine yields a frame at a time until another value appears;
    // login ignores submits until the flag is cleared.
    m_waiting = true;
    while (dataControl::connectionState == 0) co_await engine::nextFrame();
    m_waiting = false;
    switch (dataControl::connectionState) {
    case 1:
        gameObject().world().log().info("logged in as " + dataControl::username);
        startRoutine(loadScene());
        break;
    case -2:
        loginFail("You have already completed the game. Play as a Guest if you want to play again.");
        break;
    case -1:
        loginFail("No such username or password. Please check your details and try again.");
        break;
    default:
        loginFail("Login failed, Please try again.");
        break;
    }
}

void menu::loginFail(const std::string& mess) {
    const bool headset = dataControl::isVr;
    for (auto* field : {(headset ? vrUsername : userName).get(), (headset ? vrPassword : password).get()})
        if (field) field->setText("");
    setActive(headset ? vrKeyboard : loginbox, false);
    setActive(error, true);
    if (engine::Object* panel = error.get())
        if (engine::Object* line = panel->child(1))
            if (auto* text = line->getComponent<engine::ui::Text>()) text->text = mess;
    shows("error: " + mess);
}

// Shows the panel with the text it already holds, which is read back only for the transcript.
void menu::timeOut() {
    setActive(error, true);
    std::string current;
    if (engine::Object* panel = error.get())
        if (engine::Object* line = panel->child(1))
            if (auto* text = line->getComponent<engine::ui::Text>()) current = text->text;
    shows("error: " + current);
}

void menu::playAsGuest() {
    // 2 lets gameController::endGame save the result, which it does only above 0; an offline guest
    // gets 0.
    dataControl::connectionState = dataControl::noConnection ? 0 : 2;
    dataControl::username = "guest";
    startRoutine(loadScene());
}

void menu::startLoad() {
    setActive(menubox, false);
    setActive(loginbox, false);
    setActive(logos, false);
    setActive(loading, true);
    setActive(vrmess, false);
    setActive(vrKeyboard, false);
    shows("loading");
}

engine::Routine menu::loadScene() {
    // Panels switch before the load is requested, so the loading panel covers the wait.
    startLoad();
    auto operation = gameObject().world().loadSceneAsync("Area1");
    while (!operation->isDone) co_await engine::nextFrame();
}
