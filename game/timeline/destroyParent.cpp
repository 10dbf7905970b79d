#include "timeline/destroyParent.h"
