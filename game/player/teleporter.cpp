#include "player/teleporter.h"

ENGINE_REGISTER(teleporter)
