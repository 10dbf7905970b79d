#pragma once
// The phone's chat controller. Partial: for now only the class exists, so that the HUD can
// publish the one on its ChatController object; contacts, conversations and messages join it
// with the phone subsystem.
#include "engine/Engine.h"

class chatController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(chatController)
};
