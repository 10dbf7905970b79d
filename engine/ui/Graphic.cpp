#include "engine/ui/Graphic.h"

namespace engine::ui {

ENGINE_REGISTER(Graphic)
ENGINE_REGISTER(Text)

} // namespace engine::ui
