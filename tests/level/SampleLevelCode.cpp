/*
 * Registers one builder per scene; each creates its objects in a fixed order, which the snapshot
 * comparison with the level files relies on.
 */
#include "level/SampleLevelCode.h"

#include "characters/audioManager.h"
#include "flow/init.h"
#include "flow/startup.h"
#include "results/dataControl.h"

namespace sample {

using engine::World;

void addScenes(World& world) {
    world.addScene(firstScene, [](World& w) {
        w.createObject("Init").addComponent<init>();
        auto& data = w.createObject("DataControl").addComponent<dataControl>();
        // These must equal the values in the level files, because the snapshot prints the fields
        // of every component.
        data.connection = "/results";
        data.projectPrefix = "demo";
        data.gameId = 3;
        w.createObject("AudioManager").addComponent<audioManager>();
    });
    world.addScene("startup", [](World& w) { w.createObject("Startup").addComponent<startup>(); });
}

} // namespace sample
