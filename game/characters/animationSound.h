#pragma once
// A sound that an animation plays: `play` (the named message "play", sent by an animation
// event of the object's clips) plays `audio` through the audio manager's effect source.
#include "engine/Engine.h"

class animationSound : public engine::Behaviour {
    ENGINE_BEHAVIOUR(animationSound)
public:
    engine::ClipRef audio;

    static void describe(engine::ClassBuilder<animationSound>& c) {
        ENGINE_FIELDS(c, audio);
        ENGINE_MESSAGES(c, play);
    }
    void play();
};
