#include "phone/chatController.h"
