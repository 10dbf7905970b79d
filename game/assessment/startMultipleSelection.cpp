/*
 * Looks its game up by name once, at creation, and hands control over with a single message;
 * nothing is retried, so the object must be findable at that moment.
 */
#include "assessment/startMultipleSelection.h"

#include "engine/Guard.h"
#include "engine/World.h"

#include <fmt/format.h>

void startMultipleSelection::awake() {
    engine::Object* game = gameObject().world().find(gameToStart);
    if (engine::guard(game != nullptr,
                      fmt::format("startMultipleSelection on {} started nothing: no active object {}",
                                  gameObject().path(), engine::detail::quote(gameToStart)),
                      "set gameToStart to the name of the game's object"))
        game->sendMessage("startGame");
}
