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
        w.createObject("AudioManager").addComponent<audioManager>();
        w.createObject("Menu").addComponent<loadScene>().sceneToLoad = "Area1";
    });
}

} // namespace sample
