#pragma once
// The map's key: one marker per map location (gameController::mapLocations), copies of
// `keyButton` under `keyCanvas`, a canvas laid over the level so that a marker's world x and z
// are its location's. A marker is named after its location; its child 0 shows the location's
// name, child 1 is the destination highlight, child 2 a badge whose child 0 shows its number:
// 1, 2, ... for the locations the map was first built with (`fixedMapCount`), "!" for one a step
// added later. Each marker carries a button and a keyId. Markers are hidden except while the
// top view is up.
//
// Before its first frame it counts the locations as fixed and builds the markers. Rebuilding
// destroys every child of the key canvas, so the template lives elsewhere. A level without a
// key has no markers; a key without its template or canvas builds none (logged).
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

class mapCreate : public engine::Behaviour {
    ENGINE_BEHAVIOUR(mapCreate)
public:
    // Authored.
    engine::ObjectRef keyCanvas; // parent of the markers
    engine::ObjectRef keyButton; // template of one marker

    // Shared.
    static inline engine::Ref<mapCreate> instance; // the first key created
    ENGINE_RESET(instance);
    static inline std::vector<engine::ObjectRef> buttons; // markers, index = location index
    ENGINE_RESET(buttons);
    static inline engine::ObjectRef kButton;
    ENGINE_RESET(kButton);
    static inline engine::ObjectRef kCanvas;
    ENGINE_RESET(kCanvas);
    static inline engine::ObjectRef mKey;
    ENGINE_RESET(mKey);
    static inline std::int32_t fixedMapCount = 0; // locations when the map was first built
    ENGINE_RESET(fixedMapCount);

    static void describe(engine::ClassBuilder<mapCreate>& c) { ENGINE_FIELDS(c, keyCanvas, keyButton); }
    void awake() override;
    void start() override;

    static void makeMarkers();
    static void showMarkers(bool opt);
    // Shows (true) or hides the highlight of marker `id`; an index past the markers logs
    // "Destination number wrong" and changes nothing.
    static void setMarker(std::int32_t id, bool opt);
    static void clearMarkers();
};
