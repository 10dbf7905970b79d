#include "phone/sendChatMessages.h"
