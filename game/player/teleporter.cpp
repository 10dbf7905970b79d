#include "player/teleporter.h"
