/*
 * Starts a named cut scene and can end it by timer. start() keeps the chosen object in `go`,
 * through which endCutscene() finds the audio source again.
 */
#include "timeline/cutScene.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/World.h"
#include "timeline/timeLineController.h"

void cutScene::describe(engine::ClassBuilder<cutScene>& c) {
    ENGINE_FIELDS(c, cutSceneObject, showForSeconds, playSoundEffect, loopSoundEffect);
}

void cutScene::start() {
    auto& w = gameObject().world();
    if (engine::Object* cameras = w.find("cutscene cameras"))
        for (engine::Object* child : cameras->children())
            if (child->name() == cutSceneObject) {
                w.log().info("Playing cutscene " + child->name());
                w.transcript().add("view", "cutscene: " + child->name());
                go = child;
                if (auto* camera = child->getComponent<engine::Camera>()) camera->setEnabled(true);
                if (playSoundEffect)
                    if (auto* source = child->getComponent<engine::AudioSource>()) {
                        source->setEnabled(true);
                        source->loop = loopSoundEffect;
                    }
                break;
            }
    // The timer is armed even when no child matched, so a wrong name still lets the timeline move
    // on after the delay.
    if (showForSeconds > 0) invoke(&cutScene::endCutscene, showForSeconds);
}

void cutScene::endCutscene() {
    // An empty `go` skips the audio only. The source is disabled here whether or not
    // playSoundEffect had enabled it.
    if (engine::Object* scene = go.get())
        if (auto* source = scene->getComponent<engine::AudioSource>()) {
            source->setEnabled(false);
            source->loop = false;
        }
    timeLineController::moveNext();
}
