/*
 * Starts the load, then waits frame by frame until it is done.
 */
#include "flow/loadScene.h"

#include "engine/World.h"

engine::Routine loadScene::LoadYourAsyncScene(std::string scene) {
    auto operation = gameObject().world().loadSceneAsync(scene);
    while (!operation->isDone) co_await engine::nextFrame();
}
