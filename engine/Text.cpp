#include "engine/Text.h"

namespace engine {

ENGINE_REGISTER(Text)

} // namespace engine
