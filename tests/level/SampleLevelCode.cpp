#include "level/SampleLevelCode.h"

#include "characters/audioManager.h"
#include "flow/init.h"
#include "flow/loadScene.h"
#include "flow/startup.h"
#include "results/dataControl.h"

namespace sample {

using engine::World;

void addScenes(World& world) {
    world.addScene(firstScene, [](World& w) {
        w.createObject("Init").addComponent<init>();
        w.createObject("DataControl").addComponent<dataControl>();
        w.createObject("AudioManager").addComponent<audioManager>();
    });
    world.addScene("startup", [](World& w) { w.createObject("Startup").addComponent<startup>(); });
    world.addScene("menu", [](World& w) {
        auto clip = [](const char* id, float length) {
            auto c = std::make_shared<engine::AudioClip>();
            c->id = id;
            c->length = length;
            return engine::ClipRef(c);
        };
        auto& sounds = w.createObject("AudioManager").addComponent<audioManager>();
        sounds.popSound = clip("pop", 0.2f);
        sounds.slideSound = clip("slide", 0.4f);
        sounds.selectSound = clip("select", 0.2f);
        sounds.taskSound = clip("task-done", 0.8f);
        sounds.levelMusic = clip("office", 60);
        w.createObject("Menu").addComponent<loadScene>().sceneToLoad = "Area1";
    });
    world.addScene("titles", [](World&) {});
}

} // namespace sample
