#include "timeline/hideParent.h"
