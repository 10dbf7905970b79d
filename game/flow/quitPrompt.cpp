/*
 * Asks for confirmation before leaving the level, and keeps its two answer handlers subscribed
 * only while showing is true. update compares the prompt's text with mess each frame and lets go
 * when they differ.
 */
#include "flow/quitPrompt.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "player/VR_Controller.h"

void quitPrompt::update() {
    if (gameObject().world().input().keyDown("escape")) quit();
    if (!showing) return;
    engine::ui::Text* text = currentMess.get();
    if (!text)
        if (VR_Controller* vr = VR_Controller::instance.get()) text = vr->promptMessage.get();
    // No text found counts as replaced, so listening also ends when there is no prompt to compare.
    if (!text || text->text != mess) stopListening();
}

void quitPrompt::quit() {
    VR_Controller::showPrompt(mess, "Yes", "No");
    if (showing) return;
    showing = true;
    VR_Controller::yesPress.subscribe(this, &quitPrompt::yesButtonEvent);
    VR_Controller::noPress.subscribe(this, &quitPrompt::noButtonEvent);
}

void quitPrompt::stopListening() {
    showing = false;
    VR_Controller::yesPress.unsubscribe(this, &quitPrompt::yesButtonEvent);
    VR_Controller::noPress.unsubscribe(this, &quitPrompt::noButtonEvent);
}

void quitPrompt::yesButtonEvent() {
    audioManager::select();
    stopListening();
    gameObject().world().loadScene("startup");
}

void quitPrompt::noButtonEvent() {
    audioManager::select();
    stopListening();
}
