#include "timeline/timeLineController.h"

#include "characters/audioManager.h"
#include "characters/speechScript.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/screenFader.h"
#include "phone/addContact.h"
#include "phone/contactsController.h"
#include "phone/sendChatMessages.h"
#include "player/VR_movePlayer.h"
#include "results/dataControl.h"
#include "timeline/objectVisibility.h"

#include <fmt/format.h>

namespace {
std::int32_t lineLength() { return static_cast<std::int32_t>(timeLineController::tLine.size()); }

void raiseUpdate() {
    if (!timeLineController::tmUpdate.empty()) timeLineController::tmUpdate.invoke();
}
} // namespace

void timeLineController::describe(engine::ClassBuilder<timeLineController>& c) {
    ENGINE_FIELDS(c, timeLineTitle, timeLineSubTitle, jumpTo, startAt);
    ENGINE_FIELD(c, timeLine, {.uniqueNames = "step-template"});
    ENGINE_FIELDS(c, TaskList, timeDelayBetweenScenes);
}

void timeLineController::moveNext() {
    if (currentScene < lineLength() - 1) {
        removeScene();
        ++currentScene;
        showScene();
    }
    raiseUpdate();
}

void timeLineController::goTo(std::int32_t pos) {
    if (pos >= 0 && pos < lineLength()) {
        removeScene();
        currentScene = pos;
        showScene();
    }
    raiseUpdate();
}

// A name that no template bears answers 0, so the jump restarts the timeline at its first step.
// That is almost always a misspelt jump target, so a guard names it (and the nearest step name).
std::int32_t timeLineController::getSceneId(const std::string& nm) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < lineLength(); ++i)
        if (engine::Object* t = tLine[i].get()) {
            if (t->name() == nm) return i;
            names.push_back(t->name());
        }
    const std::string nearest = engine::nearestName(nm, names);
    engine::guardFailed(
        fmt::format("getSceneId: no step of the timeline is named {}; the jump goes to the first step (0)",
                    engine::detail::quote(nm)),
        nearest.empty()
            ? "set the jump target (sceneNameToJumpTo, jumpToSceneYes, ...) to the exact name of a "
              "step template of the timeline"
            : fmt::format("set the jump target to the exact name of a step template of the "
                          "timeline, such as {}",
                          engine::detail::quote(nearest)));
    return 0;
}

void timeLineController::advance(const std::string& sceneNameToJumpTo) {
    if (sceneNameToJumpTo.empty())
        moveNext();
    else
        goTo(getSceneId(sceneNameToJumpTo));
}

void timeLineController::removeScene() {
    if (currentScene < 0 || currentScene >= lineLength()) return;
    engine::Object* tmpl = tLine[currentScene].get();
    if (!tmpl) return;
    // The live copy is the active object of that name that is not already on its way out: a
    // second move within one frame must not pick the copy the first move removed.
    for (engine::Object* o : engine::world().findAllNamed(tmpl->name()))
        if (o->activeInHierarchy() && !o->isDestroying()) {
            o->destroy();
            return;
        }
}

void timeLineController::showScene() {
    if (currentScene < 0 || currentScene >= lineLength()) return;
    engine::Object* tmpl = tLine[currentScene].get();
    if (!tmpl) {
        // A generated step that has already been removed cannot be shown again.
        engine::log().warningf("Timeline step {} no longer exists", currentScene);
        return;
    }
    auto& w = engine::world();
    engine::Object& copy = w.instantiate(*tmpl);
    copy.setName(tmpl->name());
    // Before the copy's creation hooks, so that what they show follows the step in the transcript.
    w.transcript().add("step", tmpl->name());
    copy.setActive(true);
    w.log().infof(">>> Scene: *{}* added to Timeline at {}", tmpl->name(), currentScene);
}

void timeLineController::addSpeech(const std::string& nm, const std::string& mess) {
    removeScene();
    auto& w = engine::world();
    engine::Object& generated = w.createObject("generated reply");
    if (currentScene >= 0 && currentScene < lineLength())
        tLine[currentScene] = &generated;
    else
        tLine.emplace_back(&generated);
    w.log().infof("Added to scene: *{}* generated on Timeline", generated.name());
    w.transcript().add("step", generated.name());
    w.transcript().add("speech", fmt::format("{}: \"{}\"", nm, mess));
    // The reply ends its step: without this the level would wait on it for ever.
    generated.addComponent<speechScript>().continueAfterSpeech = true;
    speechScript::timeLineControlled = true;
    speechScript::character = w.find(nm);
}

void timeLineController::awake() {
    tLine = timeLine;
    tmTitle = timeLineTitle;
    tmSubTitle = timeLineSubTitle;
    sceneDelay = timeDelayBetweenScenes;
    taskList = TaskList;
}

void timeLineController::start() {
    init();
    auto& w = gameObject().world();
    w.audioListenerVolume = 0;
    invoke(&timeLineController::audioOn, 1.0f);
}

void timeLineController::init() {
    setStartAt();
    if (audioManager* a = audioManager::instance.get()) a->level();
    goTo(startAt);
    screenFader::fromBlackScreen();
}

void timeLineController::audioOn() { gameObject().world().audioListenerVolume = 1; }

void timeLineController::setStartAt() {
    startRoutine(placePlayer());
    if (startOverride >= 0) {
        startAt = startOverride;
        startOverride = -1;
        engine::log().infof("starting at step {} as asked from outside the level", startAt);
    } else if (jumpTo == FromStart || dataControl::connectionState == 1) {
        startAt = 0;
    }
    currentScene = startAt;

    gameController::invisibles.clear();
    engine::log().info("scanning Timeline for invisibles");
    for (std::int32_t i = 0; i <= startAt && i < lineLength(); ++i)
        if (engine::Object* t = tLine[i].get())
            for (objectVisibility* v : t->getComponents<objectVisibility>()) v->visible(v->isVisible);

    // The phone's contacts and chats as the steps before the start position left them.
    for (std::int32_t i = 0; i < startAt && i < lineLength(); ++i)
        if (engine::Object* t = tLine[i].get()) {
            for (addContact* a : t->getComponents<addContact>()) contactsController::addContact(a->nameToAdd);
            for (sendChatMessages* s : t->getComponents<sendChatMessages>())
                sendChatMessages::replay(*s, t->name());
        }
}

engine::Routine timeLineController::placePlayer() {
    co_await engine::waitSeconds(0.1f);
    for (std::int32_t i = 0; i <= currentScene && i < lineLength(); ++i)
        if (engine::Object* t = tLine[i].get())
            if (auto* move = t->getComponent<VR_movePlayer>()) move->movePlayer();
    engine::log().info("Scanning for player position");
}
