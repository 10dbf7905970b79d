#include "timeline/destroyObject.h"
