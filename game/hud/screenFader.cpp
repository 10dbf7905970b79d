#include "hud/screenFader.h"

ENGINE_REGISTER(screenFader)

void screenFader::fromBlackScreen() { engine::log().info("screenFader.fromBlackScreen"); }
