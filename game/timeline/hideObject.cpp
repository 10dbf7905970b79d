#include "timeline/hideObject.h"

ENGINE_REGISTER(hideObject)
