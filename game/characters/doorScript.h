#pragma once
// A door (with a trigger volume, an animator and an audio source, taken when it is created):
// while closed, a collider
// tagged "NPC" or "player" entering its trigger opens it (animator boolean "open" true, the open
// sound played once, "door opened: DOOR" on the transcript's "world" channel). From the next
// frame on it measures, once per frame, the distance from the player
// (playerController::playerPosition) to the door; at `closingDistance` or more it closes ("open"
// false, the close sound, "door closed: DOOR") and stops measuring. Other colliders, and every
// entry while the door is open, are ignored.
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Engine.h"

class doorScript : public engine::Behaviour {
    ENGINE_BEHAVIOUR(doorScript)
public:
    engine::ClipRef openSound;
    engine::ClipRef closeSound;
    float closingDistance = 4;
    bool open = false; // run time

    static void describe(engine::ClassBuilder<doorScript>& c) {
        ENGINE_FIELDS(c, openSound, closeSound, closingDistance);
    }
    void awake() override;
    void onTriggerEnter(engine::Object& other) override;

private:
    engine::Routine closingWatch();
    void play(const engine::ClipRef& clip);
    engine::Ref<engine::Animator> m_anim;
    engine::Ref<engine::AudioSource> m_audio;
};
