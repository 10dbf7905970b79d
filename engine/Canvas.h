#pragma once
// A UI canvas: the root of a HUD or a world-space panel. Minimal for now: how it is drawn and
// with which camera; rect transforms, elements and the UI event system build on it.
#include "engine/Camera.h"
#include "engine/ClassInfo.h"

namespace engine {

class Canvas : public Behaviour {
    ENGINE_BEHAVIOUR(Canvas)
public:
    enum RenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    RenderMode renderMode = ScreenSpaceOverlay;
    // The camera it renders with (ScreenSpaceCamera) or receives pointer rays from (WorldSpace).
    Ref<Camera> worldCamera;
    float planeDistance = 100; // ScreenSpaceCamera: how far in front of the camera it is drawn

    static void describe(ClassBuilder<Canvas>& c);
};

template <> struct EnumNames<Canvas::RenderMode> {
    static std::vector<std::pair<const char*, Canvas::RenderMode>> names() {
        return {{"ScreenSpaceOverlay", Canvas::ScreenSpaceOverlay},
                {"ScreenSpaceCamera", Canvas::ScreenSpaceCamera},
                {"WorldSpace", Canvas::WorldSpace}};
    }
};

} // namespace engine
