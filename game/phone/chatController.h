#pragma once
// The phone's chat, on the chat application's panel; the HUD publishes it as
// uiController::chatControl. It keeps one conversation list per contact (`chatList`, in the
// order of the entries of `contactList`: the n-th contact owns list n, its chat id) and shows
// one of them (`currentId`) in the scroll view of `chatStack`, under a header with the
// contact's picture and name over the contact's background.
//
// When created it builds the lists: for each entry of `contactList` a copy of `chat`, named
// after the contact's name, under `chatStack` (a level without a contact list builds none).
// Each time the panel is enabled, and on setCharacter, it shows conversation `currentId`.
//
// Posting: a character's message (addMessage) is a copy of `message` named "message": the
// conversation switches first if the message is for another contact, the older messages dim
// (the last 0.85, the one before 0.7, older ones 0.4, red 0.9 green 0.9 blue 0.7; spacers never)
// and the bubble, sized by chatMessage, joins the end of the list, which is pinned to the
// top-left corner of its parent. The learner's message (playerMessage) is a copy of `pMessage`
// named "playerMessage" in the current conversation, its container as wide as the list; it
// dims nothing. "continue" (a copy of `clicker`) is the click prompt; removeContinue replaces
// the last object of the conversation by a "spacer" (a copy of `spacer`). Every post scrolls to
// the bottom.
//
// A chat id outside chatList (negative too) is logged and nothing is posted or shown.
//
// Transcript ("chat"): "CONTACT: TEXT" for a character's message (CONTACT the conversation's
// name), "you: TEXT" for the learner's, "continue" when the click prompt appears.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>
#include <vector>

class chatController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatController)
public:
    // Authored.
    engine::ObjectRef message;   // a character's bubble: carries chatMessage; child 0 holds the text
    engine::ObjectRef pMessage;  // the learner's row: child 0 is a container whose child 0 is the bubble
    engine::ObjectRef clicker;   // the "continue" prompt
    engine::ObjectRef spacer;    // a gap between groups of messages
    engine::ObjectRef chat;      // one conversation list; its children stack top to bottom
    engine::ObjectRef chatStack; // parent of the conversation lists; carries the scroll view
    engine::Ref<engine::ui::Image> pic;      // the header's picture
    engine::Ref<engine::ui::Text> name;      // the header's name
    engine::Ref<engine::ui::Image> backdrop; // the chat's background
    engine::ObjectRef contactList;           // parent of the contact entries (contactInfo)

    // Shared.
    static inline std::vector<engine::ObjectRef> chatList; // conversation list per contact
    ENGINE_RESET(chatList);
    static inline std::int32_t currentId = 0; // the contact whose conversation is shown
    ENGINE_RESET(currentId);

    static void describe(engine::ClassBuilder<chatController>& c);
    void awake() override;
    void onEnable() override;

    void setCharacter(std::int32_t id);
    void showChat();
    // Posts a character's message into conversation `id`.
    void addMessage(std::int32_t id, const std::string& mess);
    // Posts the learner's message into the current conversation.
    void playerMessage(const std::string& mess);
    void addContinue();
    void removeContinue();
    void addSpacer();
    void scrollChat();

    // The current conversation list, or none.
    static engine::Object* getCurrentChat();
    // The conversation list `id`, or none (logged) when there is no such list.
    static engine::Object* conversation(std::int32_t id);
};
