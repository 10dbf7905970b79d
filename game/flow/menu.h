#pragma once
// The login screen of the scene "menu": sets the screen up for the headset or a phone, asks the
// data controller to sync a second after it starts and then shows the main panel, takes a user
// name and password (or guest play), waits for the data controller's verdict in
// dataControl::connectionState, reports failures in the error panel and loads "Area1" in the
// background behind the loading panel. In the headset the back button (Escape) opens a quit
// prompt, and quits when the prompt is open.
//
// The buttons call the operations by named message: showLogin, login, playAsGuest, showMenu,
// closePrompt, quitApp, timeOut. A user name or password of fewer than 4 characters is ignored
// without a message; so is a submit while a check is under way. A failed login clears both
// fields of the current mode and hides its panel; the main panel comes back only through a
// control bound to showMenu (or, offline, by itself after 2 seconds).
//
// Transcript channel "menu": "main panel", "login panel", "error: MESSAGE", "loading",
// "quit prompt".
#include "engine/Engine.h"
#include "engine/ui/InputField.h"

#include <cstdint>
#include <string>

class menu : public engine::Behaviour {
    ENGINE_BEHAVIOUR(menu)
public:
    // Authored: objects of the menu scene.
    bool isVR = false;           // this build runs in the headset; copied to dataControl.isVr
    engine::ObjectRef vrmess;    // a headset-only message, hidden when loading starts
    engine::ObjectRef vr;        // the headset camera rig and pointer
    engine::ObjectRef Vrcam;     // carries the headset camera
    engine::ObjectRef mobileCam; // carries the phone camera
    engine::ObjectRef canvas;    // the menu canvas
    engine::ObjectRef menubox;   // the main panel
    engine::ObjectRef loginbox;  // the phone login panel
    engine::ObjectRef logos;     // shown in the headset until loading starts
    engine::ObjectRef loading;   // the loading panel
    engine::ObjectRef error;     // the error panel; its second child carries the text
    engine::Ref<engine::ui::InputField> userName, password;     // the phone login fields
    engine::ObjectRef vrKeyboard;                               // the headset login panel
    engine::Ref<engine::ui::InputField> vrUsername, vrPassword; // the headset login fields
    engine::ObjectRef prompt;                                   // the quit prompt (headset)
    // Run time: 1 while the quit prompt is shown.
    std::int32_t quitState = 0;

    static void describe(engine::ClassBuilder<menu>& c);
    void awake() override;
    void start() override;
    void update() override;

    // Button operations.
    void showLogin();
    void login();
    void playAsGuest();
    void showMenu();
    void closePrompt();
    void quitApp();
    void timeOut();

    void starting2();
    void loginFail(const std::string& mess);
    void showPrompt();
    void startLoad();

private:
    engine::Routine waitForLogin();
    engine::Routine loadScene();
    void showMain();

    bool m_waiting = false; // a login check is under way
};
