/*
 * Does all its work in awake: it opens the chat, then selects the conversation.
 */
#include "phone/setChatter.h"

#include "engine/Guard.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "phone/chatController.h"

void setChatter::awake() {
    chat = uiController::chatControl;
    // Comes before the check of the controller, so the chat application is opened even when no
    // conversation can be chosen.
    appManager::openApp(2);
    if (chatController* c = chat.get())
        c->setCharacter(characterSpeaking);
    else
        engine::guardFailed("setChatter on " + gameObject().name() +
                                " chose no conversation: the HUD has no chat "
                                "controller",
                            "set uiController.ChatController to the chat's panel");
}
