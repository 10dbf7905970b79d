/*
 * Hands the scene name to an additive background load and keeps nothing afterwards.
 */
#include "flow/addScene.h"

#include "engine/World.h"

void addScene::start() { gameObject().world().loadSceneAsync(sceneToAdd, engine::LoadMode::Additive); }
