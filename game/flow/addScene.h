#pragma once
// Loads the scene named `sceneToAdd` beside the scenes that are loaded, in the background, as
// soon as it starts (the level's "Area1" adds "titles" this way; the titles unload themselves).
// Replacing the level later replaces the added scene with it.
#include "engine/Engine.h"

#include <string>

class addScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(addScene)
public:
    std::string sceneToAdd;

    static void describe(engine::ClassBuilder<addScene>& c) {
        ENGINE_FIELD(c, sceneToAdd, {.meaning = engine::FieldMeaning::SceneName});
    }
    void start() override;
};
