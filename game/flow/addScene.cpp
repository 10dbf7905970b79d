#include "flow/addScene.h"

void addScene::start() { gameObject().world().loadSceneAsync(sceneToAdd, engine::LoadMode::Additive); }
