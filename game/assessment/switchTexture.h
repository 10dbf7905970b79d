#pragma once
// Changes the picture on a world object when a question is passed: on "rightAnswerUpdate" (sent
// by the question kinds to their own object) the material of `objectToSwitch`'s (first) shape
// gets `image` as its main texture ("_MainTex") and its emission map ("_EmissionMap"); the shape
// takes its own copy of the material first, so other objects that share it keep their picture.
// An object without a shape is logged and left as it is.
// Transcript ("answer"): "picture: OBJECT shows IMAGE".
#include "engine/Engine.h"
#include "engine/Material.h"

class switchTexture : public engine::Behaviour {
    ENGINE_BEHAVIOUR(switchTexture)
public:
    engine::ObjectRef objectToSwitch;
    engine::TextureRef image;

    static void describe(engine::ClassBuilder<switchTexture>& c) {
        ENGINE_FIELDS(c, objectToSwitch, image);
        ENGINE_MESSAGES(c, rightAnswerUpdate);
    }
    void rightAnswerUpdate();
};
