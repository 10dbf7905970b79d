#include "hud/documentController.h"

ENGINE_REGISTER(documentController)

namespace {
engine::StaticReset reset([] { documentController::documentImage.reset(); });
} // namespace

void documentController::describe(engine::ClassBuilder<documentController>& c) {
    c.field("img", &documentController::img);
}

void documentController::start() {
    if (!img) img = gameObject().getComponent<engine::ui::Image>();
    if (engine::ui::Image* i = img.get()) i->picture = documentImage;
}

void documentController::update() {
    if (engine::ui::Image* i = img.get(); i && i->picture != documentImage) i->picture = documentImage;
}
