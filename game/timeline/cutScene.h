#pragma once
// A cut-scene step: when its step starts it takes the first direct child of "cutscene cameras"
// named `cutSceneObject` (logging "Playing cutscene NAME"), enables its camera and, with
// `playSoundEffect`, its audio source (looping with `loopSoundEffect`). With `showForSeconds`
// above 0 it ends the cut scene that long after: the audio source is disabled and its looping
// switched off, and the timeline moves on; the cut-scene camera stays enabled. Otherwise another
// behaviour ends the step. A name that no such child bears changes nothing.
#include "engine/Engine.h"

#include <string>

class cutScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(cutScene)
public:
    std::string cutSceneObject;
    float showForSeconds = 0;
    bool playSoundEffect = false;
    bool loopSoundEffect = false;
    engine::ObjectRef go; // run time: the chosen cut-scene object

    static void describe(engine::ClassBuilder<cutScene>& c);
    void start() override;
    void endCutscene();
};
