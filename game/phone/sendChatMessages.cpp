#include "phone/sendChatMessages.h"

ENGINE_REGISTER(sendChatMessages)
