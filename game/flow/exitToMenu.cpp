#include "flow/exitToMenu.h"
