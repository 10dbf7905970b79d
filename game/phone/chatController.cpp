#include "phone/chatController.h"

ENGINE_REGISTER(chatController)
