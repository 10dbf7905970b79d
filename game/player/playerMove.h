#pragma once
// A placement step: when it starts it puts the player at once (playerController::movePlayer) at
// the object named `nameOfDestionationObject`, or, when that name is empty, at map location
// `mapDestination` (gameController::mapLocations), and writes "moved to: PLACE" on the
// transcript's "player" channel. A name that no object bears, or a location index outside the
// list, is logged and moves nothing. The step never advances the timeline.
#include "engine/Engine.h"

#include <cstdint>
#include <string>

class playerMove : public engine::Behaviour {
    ENGINE_BEHAVIOUR(playerMove)
public:
    std::int32_t mapDestination = 0;
    std::string nameOfDestionationObject;

    static void describe(engine::ClassBuilder<playerMove>& c) {
        ENGINE_FIELDS(c, mapDestination);
        ENGINE_FIELD(c, nameOfDestionationObject, {.meaning = engine::FieldMeaning::ObjectName});
    }
    void start() override;
};
