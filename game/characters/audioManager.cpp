#include "characters/audioManager.h"

ENGINE_REGISTER(audioManager)

namespace {
engine::StaticReset reset([] { audioManager::instance = {}; });
} // namespace

void audioManager::awake() {
    if (!instance) instance = this;
    if (!gameObject().parent()) gameObject().world().dontDestroyOnLoad(gameObject());
}

void audioManager::level() { engine::log().info("audioManager.level"); }
void audioManager::game() { engine::log().info("audioManager.game"); }
