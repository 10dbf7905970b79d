/*
 * Builds one marker for each map location and lets the map show, hide or highlight them. The first
 * frame records how many locations are fixed and makes the first set; makeMarkers can then be
 * called again after the list changes, replacing the whole set. Shared copies of the template and
 * canvas let the static methods work without an object at hand. Since a marker's position in
 * buttons equals its location index, callers can use one number for both.
 */
#include "phone/mapCreate.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/gameController.h"
#include "phone/keyId.h"

#include <string>

namespace {
// A missing child or one without a Text is skipped, so a template may leave parts out.
void write(engine::Object* holder, const std::string& text) {
    if (auto* t = holder ? holder->getComponent<engine::ui::Text>() : nullptr) t->text = text;
}
} // namespace

void mapCreate::awake() {
    if (!instance) instance = this;
    kButton = keyButton;
    kCanvas = keyCanvas;
    mKey = keyCanvas;
}

void mapCreate::start() {
    // Counted before building, because the badges compare each index with it.
    fixedMapCount = static_cast<std::int32_t>(gameController::mapLocations.size());
    if (fixedMapCount != 0) makeMarkers();
}

void mapCreate::makeMarkers() {
    // Clearing comes before the early returns, so an emptied location list also leaves no old
    // markers behind.
    clearMarkers();
    buttons.clear();
    const auto& locations = gameController::mapLocations;
    engine::Object* tmpl = kButton.get();
    engine::Object* key = mKey.get();
    if (locations.empty() || !instance) return;
    if (!engine::guard(
            tmpl && key, "the map shows no markers: mapCreate.keyButton or keyCanvas is not set",
            "give mapCreate a marker template (keyButton) and the canvas laid over the level (keyCanvas)"))
        return;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // A location whose object is gone still gets a marker, without name or position, so that
        // later indices do not shift.
        engine::Object* place = locations[i].get();
        engine::Object& marker = tmpl->world().instantiate(*tmpl, key);
        marker.setActive(true);
        buttons.emplace_back(&marker);
        if (place) marker.setName(place->name());
        write(marker.child(0), place ? place->name() : "");
        // With fixedMapCount 4, index 3 shows "4" and index 4 shows "!".
        if (engine::Object* badge = marker.child(2))
            write(badge->child(0),
                  static_cast<std::int32_t>(i) < fixedMapCount ? std::to_string(i + 1) : "!");
        if (engine::Object* highlight = marker.child(1)) highlight->setActive(false);
        if (place) {
            const glm::vec3 at = place->transform().position();
            // Only x and z come from the location; the marker keeps its own height.
            marker.transform().setPosition({at.x, marker.transform().position().y, at.z});
        }
        auto& rect = engine::ui::RectTransform::of(marker);
        // Read after the world position is set, so that writing the depth below keeps the x and y
        // just gained.
        const glm::vec2 anchored = rect.anchoredPosition();
        rect.setAnchoredPosition3D({anchored.x, anchored.y, -700});
        marker.transform().setLocalScale({0.3f, 0.3f, 1});
        // keyId passes this index on when pressed; it must match the marker's place in buttons.
        if (auto* k = marker.getComponent<keyId>()) k->id = static_cast<std::int32_t>(i);
    }
    // New markers start hidden, even when rebuilt while the map is up; showMarkers(true) brings
    // them out.
    showMarkers(false);
}

void mapCreate::showMarkers(bool opt) {
    for (const engine::ObjectRef& ref : buttons)
        if (engine::Object* marker = ref.get()) marker->setActive(opt);
}

void mapCreate::setMarker(std::int32_t id, bool opt) {
    if (id < 0 || id >= static_cast<std::int32_t>(buttons.size())) {
        engine::log().warningf("Destination number wrong: {} (the map has {} markers)", id, buttons.size());
        return;
    }
    if (engine::Object* marker = buttons[static_cast<std::size_t>(id)].get())
        if (engine::Object* highlight = marker->child(1)) highlight->setActive(opt);
}

void mapCreate::clearMarkers() {
    engine::Object* key = kCanvas.get();
    if (!key) return;
    for (engine::Object* marker : key->children()) {
        // Deactivated first, so an old marker is out of sight even if its removal takes effect
        // later.
        marker->setActive(false);
        marker->destroy();
    }
}
