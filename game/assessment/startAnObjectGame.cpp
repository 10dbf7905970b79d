/*
 * Resolves the game by name once, at creation, and keeps no reference to it afterwards.
 */
#include "assessment/startAnObjectGame.h"

#include "engine/Guard.h"
#include "engine/World.h"

#include <fmt/format.h>

void startAnObjectGame::awake() {
    engine::Object* game = gameObject().world().find(gameToStart);
    if (!engine::guard(game != nullptr,
                       fmt::format("startAnObjectGame on {} started nothing: no active object {}",
                                   gameObject().path(), engine::detail::quote(gameToStart)),
                       "set gameToStart to the name of the game's object"))
        return;
    // The child is switched on before the message goes out; a game without children still gets the
    // message.
    if (engine::Object* first = game->child(0)) first->setActive(true);
    game->sendMessage("instantStart", false);
}
