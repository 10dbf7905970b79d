#include "phone/setChatter.h"

ENGINE_REGISTER(setChatter)
