#include "timeline/destroyParent.h"

ENGINE_REGISTER(destroyParent)
