#include "phone/setChatter.h"
