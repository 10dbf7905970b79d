#include "engine/ui/Canvas.h"

namespace engine::ui {

ENGINE_REGISTER(Canvas)

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance);
}

} // namespace engine::ui
