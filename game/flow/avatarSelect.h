#pragma once
// The avatar selection step: before its first frame it listens to the panel's avatarPress,
// shows the panel (uiController::showAvatarSelection, and "visible" again on its animated part)
// and waits. The first choice sends "switchAvatarSkin" with the avatar's index to the object
// "Player", logs "Avatar selected: N", plays the select sound, stops listening and advances the
// timeline once.
#include "engine/Engine.h"

#include <cstdint>

class avatarSelect : public engine::Behaviour {
    ENGINE_BEHAVIOUR(avatarSelect)
public:
    void start() override;
    void avatarPressed(std::int32_t sel);
};
