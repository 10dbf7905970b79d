#pragma once
// The audio manager on the persistent object "AudioManager". For now it only takes the
// instance slot and receives the level-music call; music, effects and fades join it with the
// audio subsystem.
#include "engine/Engine.h"

class audioManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(audioManager)
public:
    static inline engine::Ref<audioManager> instance;

    void awake() override;
    // Switches the music to the level's track.
    static void level();
    // Switches the music to the game track.
    static void game();
};
