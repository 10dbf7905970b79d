#include "timeline/hideObject.h"
