#pragma once
// The chat step that posts `messages` in a conversation, one after another, as a character
// (`characterSpeaking`) or as the learner (Player), then holds the story until the learner
// clicks (`waitForMouseClick`, the default) or moves on by itself.
//
// Before its first frame: a character's conversation becomes the current one (chat id
// characterSpeaking - 1: Roy, 3, writes in conversation 2). Then the phone's lockHomeButton
// becomes the step's own and the chat opens (appManager::openApp(2)). Each message is posted
// after a typing delay of chatTypeDelay seconds per character (none for an empty message): a
// character's into its conversation, the learner's into conversation `recipientID` with
// `playerSpeaksFirst`, else into the current one. After the last, sceneDelay seconds pass;
// then the timeline moves on, or "continue" is shown and, in the frame the primary button is
// released, gives way to a spacer; the timeline moves on one frame later.
//
// Replays: when the timeline starts past a chat step it replays it (replay): a copy of the step
// made while `scanning` is set keeps that as its own, so it posts every message at once without
// opening the phone, then clears `scanning`, removes itself and never moves the timeline,
// whatever order the copies start in.
//
// Player (0) is the learner writing; any other value v is the chat character of index v - 1,
// the same character as setChatter::speaker value v - 1 (chatter() makes the step).
#include "engine/Engine.h"
#include "phone/setChatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class chatController;

class sendChatMessages : public engine::Behaviour {
    ENGINE_BEHAVIOUR(sendChatMessages)
public:
    enum speaker : std::int32_t {
        Player = 0,
        MrKing = 1,
        Bruce = 2,
        Roy = 3,
        Tama = 4,
        Noah = 5,
        Emma = 6,
        Sean = 7
    };

    // Authored.
    speaker characterSpeaking = Player;
    bool playerSpeaksFirst = false;
    std::int32_t recipientID = 0; // the chat id the learner writes to, with playerSpeaksFirst
    std::vector<std::string> messages;
    bool lockHomeButton = false;
    bool waitForMouseClick = true;

    // Run time.
    std::int32_t messCounter = 0; // messages posted so far
    engine::Ref<chatController> chat;

    // Set while the timeline replays chat steps before its start position.
    static inline bool scanning = false;
    ENGINE_RESET(scanning);

    static void describe(engine::ClassBuilder<sendChatMessages>& c);
    void awake() override;
    void start() override;

    // Rebuilds what `step` (a step template's chat behaviour) posts, at once: a copy of it alone
    // on a new object named `name`, made while `scanning` is set.
    static void replay(const sendChatMessages& step, const std::string& name);

    // The chat character who writes, or none when the learner does.
    static constexpr std::optional<setChatter::speaker> chatter(speaker s) {
        if (s == Player) return std::nullopt;
        return static_cast<setChatter::speaker>(static_cast<std::int32_t>(s) - 1);
    }

private:
    engine::Routine postMessages();
    bool m_replay = false; // `scanning` as it was when this copy was made
};

ENGINE_ENUM_NAMES(sendChatMessages::speaker, Player, MrKing, Bruce, Roy, Tama, Noah, Emma, Sean)
