#include "level/SampleLevelCode.h"

#include "characters/audioManager.h"
#include "flow/endGame.h"
#include "flow/exitToMenu.h"
#include "flow/gameController.h"
#include "flow/init.h"
#include "flow/loadScene.h"
#include "flow/startup.h"
#include "player/VR_movePlayer.h"
#include "results/dataControl.h"
#include "timeline/hangonForSeconds.h"
#include "timeline/objectVisibility.h"
#include "timeline/timeLineController.h"

namespace sample {

namespace {

using engine::Object;
using engine::World;

Object& step(World& w, const std::string& name, float waitFor) {
    Object& s = w.createObject(name);
    s.setActive(false);
    if (waitFor > 0) s.addComponent<hangonForSeconds>().waitFor = waitFor;
    return s;
}

void area1(World& w) {
    w.createObject("GameController").addComponent<gameController>();
    Object& player = w.createObject("Player");
    player.transform().setPosition({0, 0, -4});
    w.createObject("Desk").transform().setPosition({2, 0, 3});
    w.createObject("Desk spot").transform().setPosition({2, 0, 1.5f});
    Object& door = w.createObject("Door");
    door.transform().setPosition({-2, 0, 5});
    w.createObject("Handle", &door);

    Object& welcome = step(w, "Welcome", 2);
    Object& walk = step(w, "Walk to the desk", 1);
    auto& move = walk.addComponent<VR_movePlayer>();
    move.newPosition = "Desk spot";
    move.lookAtObject = "Desk";
    Object& close = step(w, "Close the door", 1);
    auto& hide = close.addComponent<objectVisibility>();
    hide.objectName = "Door";
    hide.isVisible = false;
    Object& open = step(w, "Open the door", 1);
    auto& show = open.addComponent<objectVisibility>();
    show.objectName = "Door";
    show.isVisible = true;
    Object& finish = step(w, "Finish", 1);
    finish.addComponent<endGame>();
    Object& leave = step(w, "Leave", 0);
    leave.addComponent<exitToMenu>();

    auto& timeline = w.createObject("TimeLine").addComponent<timeLineController>();
    timeline.timeLineTitle = "Area 1";
    timeline.timeLineSubTitle = "A first walk through the office";
    timeline.jumpTo = timeLineController::useStartAtValue;
    timeline.startAt = 0;
    timeline.timeLine = {&welcome, &walk, &close, &open, &finish, &leave};
    timeline.TaskList = {"Walk to the desk", "Check the door"};
    timeline.timeDelayBetweenScenes = 1;
}

} // namespace

const std::vector<std::string>& stepNames() {
    static const std::vector<std::string> names{"Welcome",       "Walk to the desk", "Close the door",
                                                "Open the door", "Finish",           "Leave"};
    return names;
}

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
    world.addScene("Area1", area1);
    world.addScene("titles", [](World&) {});
}

} // namespace sample
