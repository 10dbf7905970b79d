#pragma once
// The chat step that chooses whose conversation the phone's chat shows. Partial: for now only
// its `speaker` enumeration of the chat characters exists; the step joins it with the phone's
// chat. A value is the chat character index (the contact's position in the chat controller).
#include "engine/Engine.h"

#include <cstdint>

class setChatter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(setChatter)
public:
    enum speaker : std::int32_t { MrKing = 0, Bruce = 1, Roy = 2, Tama = 3, Noah = 4, Emma = 5, Sean = 6 };
};

ENGINE_ENUM_NAMES(setChatter::speaker, MrKing, Bruce, Roy, Tama, Noah, Emma, Sean)
