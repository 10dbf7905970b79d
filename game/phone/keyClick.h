#pragma once
// A key's click sound: press() (bound to the key's click) plays `key` once on `audio`, over
// whatever that source plays. Nothing without a source or a clip.
#include "engine/Audio.h"
#include "engine/Engine.h"

class keyClick : public engine::Behaviour {
    ENGINE_BEHAVIOUR(keyClick)
public:
    engine::Ref<engine::AudioSource> audio;
    engine::ClipRef key;

    static void describe(engine::ClassBuilder<keyClick>& c) {
        ENGINE_FIELDS(c, audio, key);
        ENGINE_MESSAGES(c, press);
    }
    void press();
};
