/*
 * Publishes the level's cameras, arrow and map lists as statics in awake, so that they are set
 * before its own start and the static operations use them. start then numbers the teleport points,
 * begins the result record and starts a one-second timer that feeds its play time. endGame stops
 * that timer and hands the record to dataControl.
 */
#include "flow/gameController.h"

#include "characters/audioManager.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "phone/appManager.h"
#include "phone/mapController.h"
#include "results/dataControl.h"

void gameController::describe(engine::ClassBuilder<gameController>& c) {
    ENGINE_FIELDS(c, useVr, vrCamera, gameUI, mapViewCamera, cameraViews, mapDestinations);
}

void gameController::awake() {
    auto& w = gameObject().world();
    if (!instance) instance = this;
    isVR = useVr;
    if (!isVR) {
        for (engine::Object* old : w.findAllNamed("EventSystem")) old->destroy();
        engine::ui::createEventSystem(w);
        // Replaces the authored camera before the statics below copy it, so gameCamera and vrCam
        // follow the mode.
        vrCamera = w.findWithTag("MainCamera");
        if (engine::Object* ui = gameUI.get())
            if (auto* canvas = ui->getComponent<engine::ui::Canvas>())
                canvas->worldCamera = vrCamera ? vrCamera->getComponent<engine::Camera>() : nullptr;
        w.log().info("Mobile Mode ENABLED");
    }
    cameraViewsList = cameraViews;
    mapLocations = mapDestinations;
    gameCamera = vrCamera;
    vrCam = gameCamera;
    targetArrow = gameCamera ? gameCamera->child(1) : nullptr;
    if (engine::Object* map = mapViewCamera.get()) {
        mapCamera = map;
        mapCameraOrigin = map->transform().position();
        mapCameraRotation = map->transform().rotation();
    }
}

void gameController::start() {
    auto& w = gameObject().world();
    auto points = w.findAllWithTag("teleporter");
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Numbers start at 0, in the order the tag search returns the points.
        points[i]->sendMessage("numberTeleporter", static_cast<std::int32_t>(i));
        if (engine::Object* marker = points[i]->child(0)) marker->setActive(false);
    }
    if (engine::Object* arrow = targetArrow.get()) arrow->setActive(false);
    dataControl::makeNewgame();
    invokeRepeating(&gameController::gameDuration, 1.0f, 1.0f);
}

void gameController::update() {
    if (auto& sky = gameObject().world().skyMaterial) sky->setFloat("_Rotation", 5);
}

void gameController::gameDuration() {
    // Nothing is counted without a record; with one, the ticks at 1 s, 2 s and 3 s raise the
    // duration by 3.
    if (dataControl::saveData) ++dataControl::saveData->duration;
}

void gameController::PlayingGame(bool value) {
    playingGame = value;
    appManager::disableMap(value);
    if (value)
        audioManager::game();
    else
        audioManager::level();
}

void gameController::endGame() {
    // Cancelled first, so the time logged and saved no longer grows.
    if (gameController* c = instance.get()) c->cancelInvoke(&gameController::gameDuration);
    int seconds = dataControl::saveData ? dataControl::saveData->duration : 0;
    engine::log().infof("gameController.endGame: play time {} s", seconds);
    // The menu sets 2 for an online guest and 0 for an offline one, whose result is therefore not
    // saved.
    if (dataControl::connectionState > 0) dataControl::saveResults();
}

void gameController::addLocation(engine::Object* go) { mapLocations.emplace_back(go); }

void gameController::removeLocation() {
    if (mapLocations.empty()) {
        engine::log().warning("gameController.removeLocation: there is no map destination to remove");
    } else {
        mapLocations.pop_back();
    }
    // Runs for an empty list too, so the markers are rebuilt in both cases.
    mapController::makeKey();
}
