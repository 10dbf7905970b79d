/*
 * Draws UI elements as textured, coloured quads gathered into batches. draw() sets the GL state
 * and walks the canvases; drawCanvas() sets the matrix and starts drawObject(), which recurses
 * through the hierarchy carrying fade alpha and clipping, and quad() queues the triangles. The
 * queue shares one texture, scissor and matrix, so flush() has to run before any of these changes.
 * Subtitles go last through the same queue, in pixel coordinates.
 */
#include "frontend/UiRenderer.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace frontend {

namespace {
// Positions arrive already in world space, so quads of different objects can share one draw call.
// The attribute locations must match those set in the constructor.
const char* uiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// With the white texture the product is the plain vertex colour, so untextured boxes need no
// second shader.
const char* uiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

constexpr float fadeSeconds = 0.2f;
} // namespace

UiRenderer::UiRenderer(Textures& textures, Fonts& fonts)
    : m_textures(textures), m_fonts(fonts), m_program(uiVertex, uiFragment) {
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    // The vertex array records the attribute layout together with the buffer bound at the time, so
    // both must be bound before the attributes are set.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl::floatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
    gl::floatAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
    gl::floatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, color));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
}

// Draws the queue with the texture and GL state in force now. An empty queue costs nothing, so
// callers need not check.
void UiRenderer::flush() {
    if (m_vertices.empty()) return;
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                 m_vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertices.size()));
    m_vertices.clear();
}

void UiRenderer::setScissor(const std::optional<Scissor>& scissor) {
    // Quads already queued belong to the old clip rectangle and must be drawn before it changes.
    flush();
    m_pass.scissor = scissor;
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor rejects negative sizes and would keep the old rectangle. Masks that do not
        // overlap give one, such as x0 = 200 and x1 = 100; a width of 0 hides everything instead.
        glScissor(scissor->x0, scissor->y0, std::max(0, scissor->x1 - scissor->x0),
                  std::max(0, scissor->y1 - scissor->y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void UiRenderer::quad(const glm::vec3 c[4], glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color,
                      GLuint texture) {
    // Leaving before the texture check also keeps an invisible quad from breaking the batch.
    if (color.w <= 0) return;
    if (texture != m_texture) {
        flush();
        m_texture = texture;
    }
    // Corners: bottom left, top left, top right, bottom right; v runs down the picture.
    const Vertex bl{c[0], {uvMin.x, uvMax.y}, color}, tl{c[1], {uvMin.x, uvMin.y}, color},
        tr{c[2], {uvMax.x, uvMin.y}, color}, br{c[3], {uvMax.x, uvMax.y}, color};
    for (const Vertex& v : {bl, tl, tr, bl, tr, br}) m_vertices.push_back(v);
}

// Projects `point` and the point one local unit above it and measures the distance in pixels. The
// screen's origin is left out because it cancels in the difference. A point at or behind the
// camera's plane counts as (0, 0), so the result can be 0 and callers must guard against that.
float UiRenderer::pixelsPerUnit(const glm::mat4& toWorld, const glm::vec3& point) const {
    auto toScreen = [&](glm::vec3 local) {
        glm::vec4 clip = m_pass.viewProj * toWorld * glm::vec4(local, 1);
        if (clip.w <= 1e-6f) return glm::vec2(0);
        return glm::vec2(clip.x / clip.w * 0.5f * static_cast<float>(m_pass.width),
                         clip.y / clip.w * 0.5f * static_cast<float>(m_pass.height));
    };
    return glm::length(toScreen(point + glm::vec3(0, 1, 0)) - toScreen(point));
}

// Returns the panel's opacity from 0 to 1, or 1 for an object without a "visible" state. The first
// call in a frame advances the fade and later ones only read it. With a delta of 0.05 s a step is
// 0.25, so a full fade takes four frames.
float UiRenderer::panelShown(engine::Object& object) {
    if (!engine::ui::hasVisible(object)) return 1;
    Fade& fade = m_fades[object.id()];
    const float target = engine::ui::isVisible(object) ? 1.0f : 0.0f;
    if (fade.seenFrame != m_frame) {
        // A panel seen again after a gap starts from its target (no fade for a panel switched
        // on with its whole canvas); a new one fades in.
        if (fade.seenFrame != 0 && fade.seenFrame != m_frame - 1) fade.shown = target;
        fade.seenFrame = m_frame;
        const float step = m_delta / fadeSeconds;
        fade.shown =
            target > fade.shown ? std::min(target, fade.shown + step) : std::max(target, fade.shown - step);
    }
    return fade.shown;
}

void UiRenderer::drawText(const engine::ui::Text& text, float alpha, const glm::mat4& toWorld,
                          const glm::vec2& rectMin, const glm::vec2& rectSize) {
    auto* field = text.gameObject().getComponentInParent<engine::ui::InputField>();
    // The caret goes with the field's own text component, not with other texts below the same
    // field, and shows during the first half of each second.
    const bool caret =
        field && field->isFocused() && field->textComponent.get() == &text && std::fmod(m_time, 1.0) < 0.5;
    // An empty text still goes on when it has a caret, since the layout supplies the caret's
    // position.
    if (text.text.empty() && !caret) return;
    const glm::vec3 topLeft(rectMin.x, rectMin.y + rectSize.y, 0);
    const float ppu = std::max(pixelsPerUnit(toWorld, topLeft), 1e-3f);
    // Glyphs are rasterised at the size they have on the screen, to stay sharp: font size 16 at
    // 2.5 pixels per unit gives 40.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * ppu)), 4, 256);
    Face& face = m_fonts.face(text.font ? text.font->file : "", pixelSize);
    // Lay out in pixels of the chosen size, then scale back to local units.
    const float unitsPerPixel = static_cast<float>(text.fontSize) / static_cast<float>(pixelSize);
    TextLayout layout = Fonts::layout(face, text.text, rectSize.x / unitsPerPixel, rectSize.y / unitsPerPixel,
                                      text.alignment, text.wrap, text.lineSpacing);
    const glm::vec4 color = text.shownColor() * glm::vec4(1, 1, 1, alpha);
    // Takes layout pixels, measured from the rectangle's top left with y upward, so lines further
    // down have lower y.
    auto corner = [&](float x, float y) {
        return glm::vec3(toWorld * glm::vec4(topLeft + glm::vec3(x, y, 0) * unitsPerPixel, 1));
    };
    for (const PlacedGlyph& g : layout.glyphs) {
        const float x = g.position.x, y = g.position.y;
        const float w = static_cast<float>(g.glyph->size.x), h = static_cast<float>(g.glyph->size.y);
        const glm::vec3 c[4] = {corner(x, y - h), corner(x, y), corner(x + w, y), corner(x + w, y - h)};
        quad(c, g.glyph->uvMin, g.glyph->uvMax, color, g.glyph->texture);
    }
    if (caret) {
        const float x = layout.caret.x + 1, base = layout.caret.y,
                    top = base + static_cast<float>(face.ascent());
        // The caret hangs from the font's ascent above the baseline; its width is a fourteenth of
        // the pixel size, at least one pixel, so 42 gives 3.
        const float bottom = top - layout.caretHeight,
                    w = std::max(1.0f, static_cast<float>(pixelSize) / 14.0f);
        const glm::vec3 c[4] = {corner(x, bottom), corner(x, top), corner(x + w, top), corner(x + w, bottom)};
        quad(c, {0, 0}, {1, 1}, color, m_textures.white());
    }
}

void UiRenderer::drawObject(engine::Object& object, float alpha) {
    if (!object.activeInHierarchy()) return;
    // Opacity multiplies down the tree: a panel at 0.5 inside another at 0.5 draws at 0.25. At 0
    // the whole subtree is skipped, so fades of panels inside it do not advance.
    alpha *= panelShown(object);
    if (alpha <= 0) return;
    auto* rect = object.getComponent<engine::ui::RectTransform>();
    const std::optional<Scissor> outer = m_pass.scissor;
    if (rect) {
        if (auto* mask = object.getComponent<engine::ui::RectMask>(); mask && mask->isActiveAndEnabled()) {
            // Starts as an inverted, empty box that each corner widens. If all corners are behind
            // the camera it stays inverted and setScissor() clips everything away.
            Scissor s{m_pass.width, m_pass.height, 0, 0};
            for (const glm::vec3& corner : rect->worldCorners()) {
                glm::vec4 clip = m_pass.viewProj * glm::vec4(corner, 1);
                if (clip.w <= 1e-6f) continue;
                const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(m_pass.width);
                const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(m_pass.height);
                // Rounds outward so that partly covered pixels stay inside: edges at 10.3 and 50.2
                // become 10 and 51.
                s.x0 = std::min(s.x0, static_cast<int>(std::floor(x)));
                s.y0 = std::min(s.y0, static_cast<int>(std::floor(y)));
                s.x1 = std::max(s.x1, static_cast<int>(std::ceil(x)));
                s.y1 = std::max(s.y1, static_cast<int>(std::ceil(y)));
            }
            // Intersecting with the enclosing mask keeps a nested one from showing anything its
            // parent hides.
            if (outer)
                s = {std::max(s.x0, outer->x0), std::max(s.y0, outer->y0), std::min(s.x1, outer->x1),
                     std::min(s.y1, outer->y1)};
            setScissor(s);
        }
        for (auto* g : object.getComponents<engine::ui::Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            const engine::ui::Rect r = rect->rect();
            if (auto* text = dynamic_cast<engine::ui::Text*>(g)) {
                drawText(*text, alpha, object.transform().localToWorldMatrix(), r.min, r.size);
            } else {
                auto* image = dynamic_cast<engine::ui::Image*>(g);
                const auto corners = rect->worldCorners();
                // The corners are passed on as they come, so worldCorners() has to give them in
                // the order quad() expects.
                const glm::vec3 c[4] = {corners[0], corners[1], corners[2], corners[3]};
                GLuint texture = m_textures.get(image && image->picture ? image->picture->file : "");
                quad(c, {0, 0}, {1, 1}, g->shownColor() * glm::vec4(1, 1, 1, alpha), texture);
            }
        }
    }
    // Children come after the object's own graphics to paint over them, and while its mask is
    // still in force.
    for (engine::Object* child : object.children()) drawObject(*child, alpha);
    // Restores the caller's clipping for the siblings that follow. It is skipped when nothing
    // changed, because setScissor() flushes and would split the batch at every object.
    if (m_pass.scissor.has_value() != outer.has_value() ||
        (outer && (outer->x0 != m_pass.scissor->x0 || outer->y0 != m_pass.scissor->y0 ||
                   outer->x1 != m_pass.scissor->x1 || outer->y1 != m_pass.scissor->y1)))
        setScissor(outer);
}

void UiRenderer::drawCanvas(engine::ui::Canvas& canvas, const glm::mat4& viewProj) {
    // The matrix is needed twice: here on the CPU for mask bounds and text size, and in the shader
    // for the vertices. The flush at the end draws the quads before the next canvas replaces it.
    m_pass.viewProj = viewProj;
    m_program.set("uViewProj", viewProj);
    drawObject(canvas.gameObject(), 1);
    flush();
}

void UiRenderer::drawSubtitles(const std::vector<std::string>& lines, float uiScale) {
    if (lines.empty()) return;
    const float w = static_cast<float>(m_pass.width), h = static_cast<float>(m_pass.height);
    m_pass.viewProj = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    m_program.set("uViewProj", m_pass.viewProj);
    // Text shrinks on views lower than 720 pixels but does not grow on higher ones. At scale 1, a
    // height of 1080 gives 24, and 360 gives 12, raised to the minimum of 14.
    const int size =
        std::clamp(static_cast<int>(std::lround(24 * uiScale * std::min(1.0f, h / 720.0f))), 14, 96);
    Face& face = m_fonts.face("", size);
    const float maxWidth = w * 0.8f;
    float bottom = h * 0.06f;
    // Walks from the newest line to the oldest, stacking upward, so the newest is at the bottom.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        TextLayout layout =
            Fonts::layout(face, *it, maxWidth, 0, engine::ui::TextAnchor::UpperCenter, true, 1);
        // Without glyphs the bounds below would keep their starting values and back() would have
        // no element to return.
        if (layout.glyphs.empty()) continue;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (auto& g : layout.glyphs) {
            minX = std::min(minX, g.position.x),
            maxX = std::max(maxX, g.position.x + static_cast<float>(g.glyph->size.x));
            minY = std::min(minY, g.position.y - static_cast<float>(g.glyph->size.y)),
            maxY = std::max(maxY, g.position.y);
        }
        // Glyph positions go negative downward from the layout's top, so the last glyph's negated
        // y is the depth of the last line; part of a line height is added for the glyph itself.
        const float textHeight =
            -static_cast<float>(layout.glyphs.back().position.y) + layout.lineHeight * 0.3f;
        // The extra 0.6 of the size is shared between top and bottom, which is why the text starts
        // 0.3 below the box's top: 7.2 pixels at size 24.
        const float boxHeight = std::max(textHeight, maxY - minY) + size * 0.6f;
        const float left = (w - maxWidth) * 0.5f, top = bottom + boxHeight;
        const float pad = size * 0.5f;
        const glm::vec3 box[4] = {{left + minX - pad, bottom, 0},
                                  {left + minX - pad, top, 0},
                                  {left + maxX + pad, top, 0},
                                  {left + maxX + pad, bottom, 0}};
        quad(box, {0, 0}, {1, 1}, {0, 0, 0, 0.6f}, m_textures.white());
        const float originY = top - size * 0.3f;
        for (auto& g : layout.glyphs) {
            const float x = left + g.position.x, y = originY + g.position.y;
            const float gw = static_cast<float>(g.glyph->size.x), gh = static_cast<float>(g.glyph->size.y);
            const glm::vec3 c[4] = {{x, y - gh, 0}, {x, y, 0}, {x + gw, y, 0}, {x + gw, y - gh, 0}};
            quad(c, g.glyph->uvMin, g.glyph->uvMax, {1, 1, 1, 1}, g.glyph->texture);
        }
        bottom = top + size * 0.3f;
    }
    flush();
}

void UiRenderer::draw(engine::World& world, int width, int height, engine::Camera* drawn, float delta,
                      const std::vector<std::string>& subtitles, float uiScale) {
    // Counting before drawing makes the first frame 1, leaving 0 in a Fade to mean never seen.
    ++m_frame;
    m_delta = delta;
    m_time = world.clock().unscaledTimeExact();
    m_pass.width = width;
    m_pass.height = height;
    m_pass.scissor.reset();
    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while the alpha channel builds up coverage: 0.5 over 0.5
    // gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World-space canvases test against the world's depth but do not write their own, so coplanar
    // elements cannot hide one another and drawing order decides.
    glDepthMask(GL_FALSE);
    m_program.use();
    m_program.set("uTexture", 0);
    m_texture = 0;

    // One unit is one pixel from the bottom left. The wide depth range keeps elements moved along
    // z from being clipped.
    const glm::mat4 overlay =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1e6f, 1e6f);
    auto canvases = engine::ui::Canvas::rootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        engine::ui::Canvas& canvas = **it;
        if (canvas.renderMode == engine::ui::RenderMode::WorldSpace) {
            // Drawn by the camera the learner sees through, inside the world.
            if (!drawn) continue;
            glEnable(GL_DEPTH_TEST);
            // drawCanvas() flushes before it returns, so all of this canvas's quads are drawn
            // while the depth test is on.
            drawCanvas(canvas, drawn->projectionMatrix() * drawn->worldToCameraMatrix());
            glDisable(GL_DEPTH_TEST);
        } else if (engine::Camera* camera = canvas.eventCamera()) {
            drawCanvas(canvas, camera->projectionMatrix() * camera->worldToCameraMatrix());
        } else {
            drawCanvas(canvas, overlay);
        }
    }
    drawSubtitles(subtitles, uiScale);

    // Forget panels that were not drawn in this frame's last two frames.
    std::erase_if(m_fades, [this](const auto& entry) { return entry.second.seenFrame < m_frame - 1; });
    // Depth writes must be back on before the next frame, since clearing the depth buffer obeys
    // the mask too.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace frontend
