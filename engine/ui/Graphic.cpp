/*
 * Supplies the authored fields of texts, images and fonts, and decides whether a screen point
 * meets an element. A hit goes from the screen into the element's own rectangle, then up through
 * the masks above it, and comes back as a world point. An element without a RectTransform has no
 * canvas and cannot be hit.
 */
#include "engine/ui/Graphic.h"

#include "engine/AssetTypes.h"
#include "engine/MediaFiles.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::describe(ClassBuilder<Graphic>& c) { ENGINE_FIELDS(c, color, raycastTarget); }

void Text::describe(ClassBuilder<Text>& c) {
    c.base<Graphic>();
    ENGINE_FIELDS(c, text, fontSize, font, alignment, wrap, lineSpacing);
}

std::shared_ptr<Font> Font::read(const FieldSource& s, FieldErrors& e) {
    auto font = std::make_shared<Font>();
    return detail::readRequiredFile(s, font->file, "a font", e) ? font : nullptr;
}

std::string Font::checkFile(Font&, const std::filesystem::path& file, const std::filesystem::path&) {
    return media::checkFont(file);
}

void Image::describe(ClassBuilder<Image>& c) {
    c.base<Graphic>();
    ENGINE_FIELDS(c, picture);
}

void Graphic::awake() { RectTransform::of(gameObject()); }
void RectMask::awake() { RectTransform::of(gameObject()); }

Canvas* Graphic::canvas() const {
    auto* r = gameObject().getComponent<RectTransform>();
    return r ? r->rootCanvas() : nullptr;
}

std::optional<glm::vec3> Graphic::hit(glm::vec2 screen) const {
    auto* r = gameObject().getComponent<RectTransform>();
    if (!r) return std::nullopt;
    auto local = r->screenToLocal(screen);
    if (!local || !r->rect().contains(*local)) return std::nullopt;
    // The walk starts at the parent, so a mask on the element itself does not clip it. Each
    // enabled mask tests the screen point against its own rectangle, and one miss rejects the hit.
    for (Object* o = gameObject().parent(); o; o = o->parent())
        if (auto* m = o->getComponent<RectMask>(); m && m->isActiveAndEnabled())
            if (auto* mr = o->getComponent<RectTransform>(); mr && !mr->containsScreenPoint(screen))
                return std::nullopt;
    return transform().transformPoint(glm::vec3(*local, 0));
}

} // namespace engine::ui
