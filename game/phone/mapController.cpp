/*
 * Flies the map camera between the game view and the overhead view, and switches what is visible
 * along the way. zoomMap checks that a flight can run and records its direction, and doZoom
 * carries it out over many frames, with zooming barring a second flight meanwhile. Choosing a
 * destination starts the walk and the flight down, while cancelMapView cuts everything short.
 * Marker work is handed to mapCreate.
 */
#include "phone/mapController.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/appManager.h"
#include "phone/goLocation.h"
#include "phone/mapCreate.h"
#include "player/playerController.h"
#include "timeline/timeLineController.h"

#include <algorithm>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

// With no game camera the fallback is the map camera itself, so a flight down has no distance to
// cover and ends after one pass.
glm::vec3 gameCameraPosition(const engine::Object& fallback) {
    if (engine::Object* game = gameController::gameCamera.get()) return game->transform().position();
    return fallback.transform().position();
}

// Does nothing unless showCurrentTask is set. The task index is checked before use, so a bad one
// gives a warning instead of a read past the list.
void showCurrentTask(bool show) {
    if (!gameController::showCurrentTask) return;
    if (!show) {
        uiController::hideTask();
        return;
    }
    const auto& tasks = timeLineController::taskList;
    const std::int32_t i = timeLineController::currentTask;
    if (i >= 0 && i < static_cast<std::int32_t>(tasks.size()))
        uiController::showTask(tasks[static_cast<std::size_t>(i)]);
    else
        engine::log().warningf("the map shows no task: task {} is not in the task list", i);
}

// Both ways of leaving the map call this; the early return keeps "map closed" to one line per
// opening.
void closeMap() {
    if (!mapController::mapOpen) return;
    mapController::mapOpen = false;
    mapController::shows("map closed");
}

} // namespace

void mapController::shows(const std::string& line) { engine::world().transcript().add("map", line); }

void mapController::awake() {
    if (!instance) instance = this;
    hides.clear();
    for (engine::Object* o : gameObject().world().findAllWithTag("hidOnMap")) hides.emplace_back(o);
}

void mapController::start() {
    hiddenOnMap.clear();
    for (engine::Object* o : gameObject().world().findAllWithTag("hidOnMap")) hiddenOnMap.emplace_back(o);
    engine::Object* camera = gameController::mapCamera.get();
    // Without a camera mapCam stays empty, and zoomMap then refuses to fly.
    mapCam = camera ? camera->getComponent<engine::Camera>() : nullptr;
    makeKey();
}

void mapController::zoomMap(bool opt) {
    if (zooming) return;
    mapController* map = instance.get();
    if (!engine::guard(map != nullptr, "mapController.zoomMap flew nothing: the level has no map",
                       "give one object of the level a mapController"))
        return;
    if (!engine::guard(mapCam.get() != nullptr, "mapController.zoomMap flew nothing: the map has no camera",
                       "name the map's camera (an object with a Camera) in gameController.mapViewCamera"))
        return;
    // Set before the routine starts, because doZoom reads its direction from here.
    mapZoom = opt;
    map->m_flight = map->startRoutine(map->doZoom());
}

engine::Routine mapController::doZoom() {
    zooming = true;
    mapCreate::showMarkers(false);
    // Copied so that the whole flight keeps one direction across its waits.
    const bool up = mapZoom;
    engine::Camera* cam = mapCam.get();
    engine::Object& camera = cam->gameObject();
    glm::vec3 target;
    if (up) {
        // Starting at the game camera makes the view rise from where the learner was already
        // looking.
        camera.transform().setPosition(gameCameraPosition(camera));
        target = gameController::mapCameraOrigin;
        camera.transform().setRotation(gameController::mapCameraRotation);
        cam->setEnabled(true);
        gameController::activeView = cam;
    } else {
        closeMap();
        camera.transform().setPosition(gameController::mapCameraOrigin);
        target = gameCameraPosition(camera);
    }
    float d = 0;
    // The distance is measured before the move, so one last step is taken after the camera comes
    // within 1 unit. It therefore stops near the target, not exactly on it.
    do {
        // The game camera may move with the walking player, so the way down aims at its present
        // position each frame.
        if (!up) target = gameCameraPosition(camera);
        const glm::vec3 at = camera.transform().position();
        d = glm::distance(at, target);
        // At speed 3 a frame of 0.02 s gives 0.06, so a camera 40 units away moves 2.4. A frame of
        // 0.5 s would give 1.5; the clamp makes that 1, landing on the target instead of passing
        // it.
        const float weight = std::clamp(zoomSpeed * camera.world().clock().deltaTime(), 0.0f, 1.0f);
        camera.transform().setPosition(at + (target - at) * weight);
        if (!up) camera.transform().lookAt(goLocation::playerNow());
        co_await engine::endOfFrame();
    } while (d > 1);
    if (up) {
        cam->orthographic = true;
        cam->orthographicSize = 20.5f;
        mapCreate::showMarkers(true);
        hideFromMap(true);
        mapOpen = true;
        shows("map opened");
        showCurrentTask(true);
    } else {
        gameController::activeView = {};
        cam->setEnabled(false);
        showCurrentTask(false);
        hideFromMap(false);
    }
    // Released before the last wait, so a new flight may start from here on.
    zooming = false;
    co_await engine::nextFrame();
}

void mapController::cancelMapView() {
    engine::Camera* cam = mapCam.get();
    // The camera is enabled from the start of the flight up to the end of the flight down, so this
    // also catches a flight halfway.
    if (!cam || !cam->enabled()) return;
    // A stopped routine never reaches its own reset; left true, this would make zoomMap ignore
    // later calls.
    zooming = false;
    if (mapController* map = instance.get()) map->stopRoutine(map->m_flight);
    appManager::showMapHome(false);
    if (mapController* map = instance.get())
        for (const engine::ObjectRef& ref : map->hiddenOnMap)
            if (engine::Object* o = ref.get()) o->setActive(true);
    closeMap();
    mapCreate::showMarkers(false);
    cam->setEnabled(false);
    // Cleared only if this camera still holds the view, so that another view set meanwhile is
    // kept.
    if (gameController::activeView.get() == cam) gameController::activeView = {};
}

void mapController::setDestination(std::int32_t dest) {
    const auto& locations = gameController::mapLocations;
    // An index out of range and a location whose object is gone both end up as null and take the
    // same failure path.
    engine::Object* place = dest >= 0 && dest < static_cast<std::int32_t>(locations.size())
                                ? locations[static_cast<std::size_t>(dest)].get()
                                : nullptr;
    if (!place) {
        engine::guardFailed(
            fmt::format("mapController.setDestination({}) sent the player nowhere: the map has "
                        "no location {}",
                        dest, dest),
            "choose one of gameController.mapLocations");
        return;
    }
    shows("walk to: " + place->name());
    playerController::setDestination(place->transform().position());
    // mapZoom is still true after a flight up, which is what sends the camera back down here.
    if (mapZoom) zoomMap(false);
}

void mapController::setDestinationMarker(std::int32_t id) {
    // Stored even if no such marker exists: keyId compares presses with it, and
    // clearDestinationMarker uses it to find the highlight to remove.
    selectedDestination = id;
    mapCreate::setMarker(id, true);
}

void mapController::clearDestinationMarker() { mapCreate::setMarker(selectedDestination, false); }

void mapController::makeKey() { mapCreate::makeMarkers(); }

void mapController::hideFromMap(bool opt) {
    for (const engine::ObjectRef& ref : hides)
        if (engine::Object* o = ref.get()) o->setActive(!opt);
}
