/*
 * Drops any lasting audio manager, then opens the menu scene.
 */
#include "flow/startup.h"

#include "engine/World.h"

void startup::startMenu() {
    auto& w = gameObject().world();
    if (engine::Object* audio = w.find("AudioManager")) audio->destroy();
    w.loadScene("menu");
}
