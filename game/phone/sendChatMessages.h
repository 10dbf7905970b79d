#pragma once
// The chat step that posts messages in a conversation. Partial: for now only its `speaker`
// enumeration exists; the step joins it with the phone's chat. Player (0) is the learner
// writing; any other value v is the chat character of index v - 1, the same character as
// setChatter::speaker value v - 1 (chatter() makes the step).
#include "engine/Engine.h"
#include "phone/setChatter.h"

#include <cstdint>
#include <optional>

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

    // The chat character who writes, or none when the learner does.
    static constexpr std::optional<setChatter::speaker> chatter(speaker s) {
        if (s == Player) return std::nullopt;
        return static_cast<setChatter::speaker>(static_cast<std::int32_t>(s) - 1);
    }
};

ENGINE_ENUM_NAMES(sendChatMessages::speaker, Player, MrKing, Bruce, Roy, Tama, Noah, Emma, Sean)
