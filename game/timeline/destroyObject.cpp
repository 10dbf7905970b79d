#include "timeline/destroyObject.h"

ENGINE_REGISTER(destroyObject)
