#pragma once
// On each marker of the map's key: `id` is its location index. Pressed (the marker's button
// sends "pressed"): unless only the destination marker may be used and this is another one, the
// player walks to the location, the map is left (appManager::mapHomeClicked) and the click
// sounds. A press on another marker while only the destination counts does nothing at all.
#include "engine/Engine.h"

#include <cstdint>

class keyId : public engine::Behaviour {
    ENGINE_BEHAVIOUR(keyId)
public:
    std::int32_t id = 0;

    static void describe(engine::ClassBuilder<keyId>& c) {
        ENGINE_FIELDS(c, id);
        ENGINE_MESSAGES(c, pressed);
    }
    void pressed();
};
