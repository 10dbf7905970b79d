/*
 * Searches by tag and then by name, without stopping at the first match.
 */
#include "timeline/showQuestion.h"

#include "engine/World.h"

void showQuestion::start() {
    for (engine::Object* game : gameObject().world().findAllWithTag("2d game"))
        if (game->name() == gameToShow)
            if (engine::Object* first = game->child(0)) first->setActive(true);
}
