/*
 * Posts chat messages from one coroutine that serves both live play and replay. awake takes the
 * chat and fixes the mode, start selects the conversation and launches postMessages, and m_replay
 * then decides whether there are typing delays and whether the end is a timeline advance or the
 * removal of the object. replay builds the object that runs in the second mode.
 */
#include "phone/sendChatMessages.h"

#include "engine/Guard.h"
#include "engine/Utf8.h"
#include "engine/World.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "phone/chatController.h"
#include "timeline/timeLineController.h"

void sendChatMessages::describe(engine::ClassBuilder<sendChatMessages>& c) {
    ENGINE_FIELDS(c, characterSpeaking, playerSpeaksFirst, recipientID, messages, lockHomeButton,
                  waitForMouseClick);
}

void sendChatMessages::awake() {
    chat = uiController::chatControl;
    // replay clears the static flag right after activating the copy, so the routine must rely on
    // this member instead.
    m_replay = scanning;
    engine::guard(chat.get() != nullptr,
                  "sendChatMessages on " + gameObject().name() +
                      " posts nothing: the HUD has no chat controller",
                  "set uiController.ChatController to the chat's panel");
}

void sendChatMessages::start() {
    if (auto who = chatter(characterSpeaking))
        if (chatController* c = chat.get()) c->setCharacter(*who);
    startRoutine(postMessages());
}

engine::Routine sendChatMessages::postMessages() {
    appManager::lockHomeButton = lockHomeButton;
    if (!m_replay) appManager::openApp(2);
    for (const std::string& m : messages) {
        if (!m_replay) {
            // Counts characters, not bytes, so accented letters take no longer: at 0.05 s per
            // character, 20 characters wait 1 s.
            const float typing =
                uiController::chatTypeDelay * static_cast<float>(engine::utf8::characterCount(m));
            if (typing > 0) co_await engine::waitSeconds(typing);
        }
        // The chat is fetched anew after each wait. Without one the message is not posted, but it
        // still counts and the timing stays the same.
        if (chatController* c = chat.get()) {
            if (auto who = chatter(characterSpeaking)) {
                c->addMessage(*who, m);
            } else {
                if (playerSpeaksFirst) c->setCharacter(recipientID);
                c->playerMessage(m);
            }
        }
        ++messCounter;
    }
    if (m_replay) {
        scanning = false;
        gameObject().destroy();
        co_return;
    }
    co_await engine::waitSeconds(timeLineController::sceneDelay);
    if (!waitForMouseClick) {
        timeLineController::moveNext();
        co_return;
    }
    if (chatController* c = chat.get()) c->addContinue();
    co_await engine::waitUntil([this] { return gameObject().world().input().primaryUp(); });
    if (chatController* c = chat.get()) c->removeContinue();
    // The release may still be reported in this frame, so moving on at once could let the next
    // step react to the same click.
    co_await engine::nextFrame();
    timeLineController::moveNext();
}

void sendChatMessages::replay(const sendChatMessages& step, const std::string& name) {
    auto& w = step.gameObject().world();
    engine::Object& holder = w.createObject(name);
    // Inactive while it is filled, so that awake runs only once the fields are copied and
    // `scanning` is set.
    holder.setActive(false);
    auto& copy = holder.addComponent<sendChatMessages>();
    for (const engine::FieldInfo& f : staticClassInfo().fields) f.copy(copy, step);
    scanning = true;
    holder.setActive(true); // the copy is created: it takes `scanning` as its own
    scanning = false;
}
