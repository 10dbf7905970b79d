/*
 * Pushes the shared documentImage into the picture component, writing after start only when the
 * two differ.
 */
#include "hud/documentController.h"

void documentController::describe(engine::ClassBuilder<documentController>& c) { ENGINE_FIELDS(c, img); }

void documentController::start() {
    // An authored image wins; the lookup runs only when img is empty.
    if (!img) img = gameObject().getComponent<engine::ui::Image>();
    if (engine::ui::Image* i = img.get()) i->picture = documentImage;
}

void documentController::update() {
    if (engine::ui::Image* i = img.get(); i && i->picture != documentImage) i->picture = documentImage;
}
