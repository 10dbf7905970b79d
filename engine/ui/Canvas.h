#pragma once
// A UI canvas: the root of a HUD or a world-space panel, and how it meets the screen.
// Minimal for now (how it is drawn and with which camera); rectangles, layouts and pointer hits
// join it with the UI layer.
#include "engine/ClassInfo.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
    ENGINE_BEHAVIOUR(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    ObjectRef worldCamera; // the object carrying the camera that draws this canvas
    float planeDistance = 100;

    static void describe(ClassBuilder<Canvas>& c);
};

} // namespace engine::ui

template <> struct engine::EnumNames<engine::ui::RenderMode> {
    static std::vector<std::pair<const char*, engine::ui::RenderMode>> names() {
        return {{"ScreenSpaceOverlay", engine::ui::RenderMode::ScreenSpaceOverlay},
                {"ScreenSpaceCamera", engine::ui::RenderMode::ScreenSpaceCamera},
                {"WorldSpace", engine::ui::RenderMode::WorldSpace}};
    }
};
