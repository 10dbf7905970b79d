#pragma once
// A canvas: the root of a tree of UI elements, and how that tree meets the screen.
//
// | renderMode         | the canvas rectangle                         | pointer rays                 |
// |--------------------|----------------------------------------------|------------------------------|
// | ScreenSpaceOverlay | the screen (World::screen), one unit per     | straight into the screen     |
// |                    | pixel / scaleFactor                          |                              |
// | ScreenSpaceCamera  | the screen, filling `worldCamera`'s view at  | from `worldCamera`           |
// |                    | `planeDistance` in front of it               |                              |
// | WorldSpace         | its own rectangle, placed by its transform   | from `worldCamera`, else the |
// |                    |                                              | main camera                  |
//
// A screen-space canvas places its own transform. Drawn over the screen, it is centred on the
// screen and scaled by scaleFactor times the learner's UI scale (World::screen.uiScale), so an element's
// world position is its screen position in pixels, with the anchored depth as z. A camera canvas whose camera
// is missing or not in use is drawn as an overlay.
//
// Each frame, after every behaviour's update (in lateUpdate), an enabled root canvas refreshes
// its tree: layouts arrange their children and every rectangle writes its transform
// (refreshLayout does the same at once for one subtree). Canvases nested in another canvas
// are part of their root's tree and are neither refreshed nor ordered on their own.
//
// `dynamicPixelsPerUnit` is the pixel density a front end renders text and pictures of a
// world-space canvas at; the logic only stores it.
#include "engine/ClassInfo.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace engine {
class Camera;
struct Ray;
} // namespace engine

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The screen in pixels (World::screen).
glm::vec2 screenSize();

class Canvas : public Behaviour {
    ENGINE_BEHAVIOUR(Canvas)
    ENGINE_TRACK_ENABLED(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera; // the camera that draws this canvas (and casts its pointer rays)
    float planeDistance = 100;
    float scaleFactor = 1;
    float dynamicPixelsPerUnit = 1;
    int sortingOrder = 0; // higher draws over lower

    static void describe(ClassBuilder<Canvas>& c);

    // Enabled root canvases, top-most first: overlays over the rest, then by sortingOrder,
    // then the most recently enabled.
    static std::vector<Canvas*> rootCanvases();
    // Refreshes every enabled root canvas now.
    static void forceUpdateCanvases();

    bool isRootCanvas() const;
    bool drawnOverScreen() const; // pointer rays go straight into the screen
    // The camera in use for this canvas's pointer rays; none when drawn over the screen.
    Camera* eventCamera() const;
    // A root canvas on the screen sizes and places itself.
    bool drivesOwnRect() const { return isRootCanvas() && renderMode != RenderMode::WorldSpace; }
    glm::vec2 canvasSize() const;
    // Screen pixels per canvas unit of a screen-space canvas: scaleFactor × the UI scale.
    float screenScale() const;
    void placeOnScreen();
    // The ray of the pointer at `screen` into this canvas; none when it cannot be cast.
    std::optional<Ray> pointerRay(glm::vec2 screen) const;
    void refresh();

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

private:
};

// Arranges layouts and writes every rectangle's transform in the subtree of `root` now (for
// code that needs the sizes and positions within the frame it changed them).
void refreshLayout(Object& root);

ENGINE_ENUM_NAMES(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

} // namespace engine::ui
