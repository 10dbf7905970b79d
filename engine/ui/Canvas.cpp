/*
 * Places canvases against the screen or a camera, lays out the tree below them and supplies the
 * rays and the order used to find pointer hits. drawnOverScreen() and eventCamera() ask the
 * outermost canvas, so nested ones follow its mode and camera. A refresh makes two passes over a
 * tree, fit() and then place(), when a canvas is enabled and in each lateUpdate() of a root.
 */
#include "engine/ui/Canvas.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Statics.h"
#include "engine/World.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
const Canvas& rootOf(const Canvas& c) {
    const Canvas* root = &c;
    for (Object* o = c.gameObject().parent(); o; o = o->parent())
        if (auto* p = o->getComponent<Canvas>()) root = p;
    return *root;
}

bool inUse(const Camera* c) { return c && c->isActiveAndEnabled(); }

// Works from the top down: a layout arranges its children before the recursion syncs them.
void place(Object& o) {
    if (auto* r = o.getComponent<RectTransform>()) r->sync();
    if (auto* l = o.getComponent<VerticalLayout>(); l && l->isActiveAndEnabled()) l->arrange();
    for (Object* c : o.children()) place(*c);
}
// Works from the bottom up, so inner layouts are fitted before the one around them.
void fit(Object& o) {
    for (Object* c : o.children()) fit(*c);
    if (auto* l = o.getComponent<VerticalLayout>(); l && l->isActiveAndEnabled()) l->fit();
}
} // namespace

glm::vec2 screenSize() {
    const Screen& s = World::instance().screen;
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void refreshLayout(Object& root) {
    fit(root);
    place(root);
}

void Canvas::describe(ClassBuilder<Canvas>& c) {
    ENGINE_FIELDS(c, renderMode, worldCamera, planeDistance, scaleFactor, dynamicPixelsPerUnit, sortingOrder);
}

bool Canvas::isRootCanvas() const {
    for (Object* o = gameObject().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

bool Canvas::drawnOverScreen() const {
    const Canvas& root = rootOf(*this);
    return root.renderMode == RenderMode::ScreenSpaceOverlay ||
           (root.renderMode == RenderMode::ScreenSpaceCamera && !inUse(root.worldCamera.get()));
}

Camera* Canvas::eventCamera() const {
    const Canvas& root = rootOf(*this);
    if (root.drawnOverScreen()) return nullptr;
    if (Camera* c = root.worldCamera.get(); inUse(c)) return c;
    return root.renderMode == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

float Canvas::screenScale() const {
    float ui = World::instance().screen.uiScale;
    // Zero or negative factors count as 1, which also keeps canvasSize() from dividing by zero:
    // scaleFactor 0 with a UI scale of 1.5 gives 1.5.
    return (scaleFactor > 0 ? scaleFactor : 1) * (ui > 0 ? ui : 1);
}

glm::vec2 Canvas::canvasSize() const { return screenSize() / screenScale(); }

void Canvas::placeOnScreen() {
    auto* r = gameObject().getComponent<RectTransform>();
    glm::vec2 pivot = r ? r->pivot : glm::vec2(0.5f);
    float s = screenScale();
    Transform& t = transform();
    glm::vec3 parentScale =
        gameObject().parent() ? gameObject().parent()->transform().lossyScale() : glm::vec3(1);
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    if (!inUse(cam)) {
        t.setPosition(glm::vec3(pivot * screenSize(), 0));
        t.setRotation(glm::quat(1, 0, 0, 0));
        // The parent's scale is divided out, so the canvas ends up at world scale s: under a
        // parent scaled by 2, s = 3 needs a local scale of 1.5.
        t.setLocalScale(glm::vec3(s) / parentScale);
        return;
    }
    // Fill the camera's view at planeDistance: the canvas height spans the view's height there.
    const Transform& ct = cam->transform();
    // In perspective the view's height grows with distance: a 60 degree field of view at distance
    // 100 spans about 115.5 units, so a canvas 1080 units high gets a scale of about 0.107.
    float viewHeight = cam->orthographic
                           ? 2 * cam->orthographicSize
                           : 2 * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    glm::vec2 size = canvasSize();
    float worldPerUnit = size.y > 0 ? viewHeight / size.y : 1;
    glm::quat rot = ct.rotation();
    glm::vec3 centre = ct.position() + ct.forward() * planeDistance;
    // The transform sits at the pivot, not the centre: a pivot of (0, 0) moves it half the size
    // left and down, (0.5, 0.5) not at all.
    glm::vec2 offset = (pivot - glm::vec2(0.5f)) * size * worldPerUnit;
    t.setPosition(centre + rot * glm::vec3(offset, 0));
    t.setRotation(rot);
    t.setLocalScale(glm::vec3(worldPerUnit) / parentScale);
}

std::optional<Ray> Canvas::pointerRay(glm::vec2 screen) const {
    // Over the screen, world x and y are pixels, so the ray runs straight along z, starting far
    // enough back to meet elements of negative depth too.
    if (drawnOverScreen()) return Ray{{screen.x, screen.y, -1e6f}, {0, 0, 1}};
    if (Camera* c = eventCamera()) return c->screenPointToRay(screen);
    return std::nullopt;
}

void Canvas::refresh() { refreshLayout(gameObject()); }

void Canvas::forceUpdateCanvases() {
    for (Canvas* c : rootCanvases()) c->refresh();
}

std::vector<Canvas*> Canvas::rootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : World::instance().enabled<Canvas>())
        if (c->isRootCanvas()) out.push_back(c);
    std::reverse(out.begin(), out.end()); // among equals, the last enabled first
    // Stable, so equal canvases keep the reversed order. An overlay with sortingOrder 0 still
    // comes before a world-space canvas with 10.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay,
             bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return ao;
        return a->sortingOrder > b->sortingOrder;
    });
    return out;
}

void Canvas::awake() { RectTransform::of(gameObject()); }

void Canvas::onEnable() { refresh(); }

void Canvas::lateUpdate() {
    if (isRootCanvas()) refresh();
}

} // namespace engine::ui
