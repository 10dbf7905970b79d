#pragma once
// The chat step that chooses whose conversation the phone's chat shows: when the step is
// created it takes the chat from uiController::chatControl, opens the chat (appManager::openApp
// of 2) and makes `characterSpeaking`'s conversation the current one. It never advances the
// timeline. A value is the chat character index (the contact's position in the contact list).
#include "engine/Engine.h"

#include <cstdint>

class chatController;

class setChatter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(setChatter)
public:
    enum speaker : std::int32_t { MrKing = 0, Bruce = 1, Roy = 2, Tama = 3, Noah = 4, Emma = 5, Sean = 6 };

    speaker characterSpeaking = MrKing;
    engine::Ref<chatController> chat; // run time

    static void describe(engine::ClassBuilder<setChatter>& c) { ENGINE_FIELDS(c, characterSpeaking); }
    void awake() override;
};

ENGINE_ENUM_NAMES(setChatter::speaker, MrKing, Bruce, Roy, Tama, Noah, Emma, Sean)
