#include "flow/exitToMenu.h"

ENGINE_REGISTER(exitToMenu)
