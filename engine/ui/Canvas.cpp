#include "engine/ui/Canvas.h"

#include "engine/Object.h"
#include "engine/Statics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

ENGINE_REGISTER(Canvas)

namespace {
const glm::vec2 defaultScreen{1280, 720};
glm::vec2 screenPixels = defaultScreen;
std::vector<Ref<Canvas>> enabledCanvases;
std::uint64_t enableCounter = 0;
StaticReset reset([] {
    screenPixels = defaultScreen;
    enabledCanvases.clear();
    enableCounter = 0;
});

void place(Object& o) {
    if (auto* r = o.getComponent<RectTransform>()) r->sync();
    if (auto* l = o.getComponent<VerticalLayout>(); l && l->isActiveAndEnabled()) l->arrange();
    for (Object* c : o.children()) place(*c);
}
void fit(Object& o) {
    for (Object* c : o.children()) fit(*c);
    if (auto* l = o.getComponent<VerticalLayout>(); l && l->isActiveAndEnabled()) l->fit();
}
} // namespace

glm::vec2 screenSize() { return screenPixels; }
void setScreenSize(glm::vec2 pixels) { screenPixels = pixels; }

void refreshLayout(Object& root) {
    fit(root);
    place(root);
}

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("dynamicPixelsPerUnit", &Canvas::dynamicPixelsPerUnit)
        .field("sortingOrder", &Canvas::sortingOrder);
}

bool Canvas::isRootCanvas() const {
    for (Object* o = gameObject().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

bool Canvas::drawnOverScreen() const { return renderMode != RenderMode::WorldSpace; }

glm::vec2 Canvas::canvasSize() const {
    float s = scaleFactor > 0 ? scaleFactor : 1;
    return screenSize() / s;
}

void Canvas::placeOnScreen() {
    auto* r = gameObject().getComponent<RectTransform>();
    glm::vec2 pivot = r ? r->pivot : glm::vec2(0.5f);
    float s = scaleFactor > 0 ? scaleFactor : 1;
    Transform& t = transform();
    t.setPosition(glm::vec3(pivot * screenSize(), 0));
    t.setRotation(glm::quat(1, 0, 0, 0));
    glm::vec3 parentScale = gameObject().parent() ? gameObject().parent()->transform().lossyScale() : glm::vec3(1);
    t.setLocalScale(glm::vec3(s) / parentScale);
}

std::optional<PointerRay> Canvas::pointerRay(glm::vec2 screen) const {
    const Canvas* root = this;
    for (Object* o = gameObject().parent(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) root = c;
    if (!root->drawnOverScreen()) return std::nullopt;
    return PointerRay{{screen.x, screen.y, -1e6f}, {0, 0, 1}};
}

void Canvas::refresh() { refreshLayout(gameObject()); }

void Canvas::forceUpdateCanvases() {
    for (Canvas* c : rootCanvases()) c->refresh();
}

std::vector<Canvas*> Canvas::rootCanvases() {
    std::vector<Canvas*> out;
    for (auto& r : enabledCanvases)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay, bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return ao;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->m_enabledOrder > b->m_enabledOrder;
    });
    return out;
}

void Canvas::awake() { RectTransform::of(gameObject()); }

void Canvas::onEnable() {
    m_enabledOrder = ++enableCounter;
    enabledCanvases.emplace_back(this);
    refresh();
}

void Canvas::onDisable() {
    std::erase_if(enabledCanvases, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

void Canvas::lateUpdate() {
    if (isRootCanvas()) refresh();
}

} // namespace engine::ui
