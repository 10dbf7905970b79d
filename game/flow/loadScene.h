#pragma once
// Loads the scene named `sceneToLoad` in the background as soon as it starts, replacing the
// current scene when done.
#include "engine/Engine.h"

class loadScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(loadScene)
public:
    std::string sceneToLoad;

    static void describe(engine::ClassBuilder<loadScene>& c) {
        ENGINE_FIELD(c, sceneToLoad, {.meaning = engine::FieldMeaning::SceneName});
    }
    void start() override { startRoutine(LoadYourAsyncScene(sceneToLoad)); }

private:
    engine::Routine LoadYourAsyncScene(std::string scene);
};
