#pragma once
// A pressable object that plays a sound: when the player presses on it (the primary button goes
// down while the pointer is on it) it pops, plays `audio`, tells its parent "pressed" and, as
// authored, switches off its box collider so that it cannot be hit again and hides itself 0.5 s
// later. An object tagged "Untagged" is not currently pointable and ignores presses.
#include "engine/Engine.h"

class audioPress : public engine::Behaviour {
    ENGINE_BEHAVIOUR(audioPress)
public:
    engine::ClipRef audio;
    bool disableAfterPress = false;
    bool hideAfterPress = false;

    static void describe(engine::ClassBuilder<audioPress>& c);
    void update() override;
    void hide() { gameObject().setActive(false); }
};
