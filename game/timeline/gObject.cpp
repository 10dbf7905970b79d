#include "timeline/gObject.h"

ENGINE_REGISTER(gObject)
