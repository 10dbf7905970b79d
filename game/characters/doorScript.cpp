/*
 * Opens on a trigger entry and closes by distance: onTriggerEnter() sets `open` and starts
 * closingWatch(), which polls the player's position until it is far enough away. Because `open`
 * turns further entries away, an open door does not start a second watch.
 */
#include "characters/doorScript.h"

#include "engine/World.h"
#include "player/playerController.h"

#include <glm/geometric.hpp>

void doorScript::awake() {
    m_anim = gameObject().getComponent<engine::Animator>();
    m_audio = gameObject().getComponent<engine::AudioSource>();
}

void doorScript::play(const engine::ClipRef& clip) {
    if (engine::AudioSource* a = m_audio.get(); a && clip) a->playOneShot(clip);
}

void doorScript::onTriggerEnter(engine::Object& other) {
    if (open || !(other.compareTag("NPC") || other.compareTag("player"))) return;
    open = true;
    if (engine::Animator* a = m_anim.get()) a->setBool("open", true);
    play(openSound);
    gameObject().world().transcript().add("world", "door opened: " + gameObject().name());
    startRoutine(closingWatch());
}

engine::Routine doorScript::closingWatch() {
    for (;;) {
        co_await engine::nextFrame();
        // The player's distance counts even when an NPC opened the door: with closingDistance 4
        // and the player 10 away, the first check closes it.
        if (glm::distance(playerController::playerPosition, transform().position()) >= closingDistance) break;
    }
    open = false;
    if (engine::Animator* a = m_anim.get()) a->setBool("open", false);
    play(closeSound);
    gameObject().world().transcript().add("world", "door closed: " + gameObject().name());
}
