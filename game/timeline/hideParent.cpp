#include "timeline/hideParent.h"

ENGINE_REGISTER(hideParent)
