#pragma once
// The phone's chat controller, on the chat's object; the HUD publishes it as
// uiController::chatControl. Partial: for now it takes the conversation lists as the children
// of `chatStack` (one per contact, in contact order, each named after its contact) and posts
// plain messages into them: a character's bubble (a copy of `message`, named "message") with
// addMessage, the learner's row (a copy of `pMessage`, named "playerMessage") with
// playerMessage. Each posted message is written to the transcript's "chat" channel as
// "CONTACT: TEXT" or "you: TEXT". Contacts, the header, sizing, dimming and scrolling join it
// with the phone subsystem.
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class chatController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatController)
public:
    // Authored.
    engine::ObjectRef message;   // a character's bubble: carries chatMessage; child 0 holds the text
    engine::ObjectRef pMessage;  // the learner's row: child 0 is a container whose child 0 is the bubble
    engine::ObjectRef chatStack; // parent of the conversation lists

    // Shared.
    static inline std::vector<engine::ObjectRef> chatList; // conversation list per contact
    ENGINE_RESET(chatList);
    static inline std::int32_t currentId = 0; // the contact whose conversation is shown
    ENGINE_RESET(currentId);

    static void describe(engine::ClassBuilder<chatController>& c);
    void awake() override;

    // Posts a character's message into conversation `id` (which becomes the current one).
    void addMessage(std::int32_t id, const std::string& mess);
    // Posts the learner's message into the current conversation.
    void playerMessage(const std::string& mess);

    // The conversation list `id`, or none (logged) when there is no such list.
    static engine::Object* conversation(std::int32_t id);
};
