#pragma once
// Draws the UI layer (engine/ui) over the world: every enabled root canvas, world-space and
// camera canvases first, overlays last, each group in sorting order (engine::ui::Canvas::
// rootCanvases() from the bottom up); within a canvas, elements in hierarchy order, a later
// one over an earlier one.
//
// | element        | drawn as                                                              |
// |----------------|-----------------------------------------------------------------------|
// | Image          | its rectangle, in colour × tint, with its picture stretched over it   |
// | Text           | its lines laid out in its rectangle (frontend/Fonts.h)               |
// | InputField     | its text; while focused, a caret after the text (blinking by the     |
// |                | unscaled clock, half a second on, half off)                           |
// | RectMask       | clips what lies below it to its rectangle on the screen (the scissor |
// |                | of its screen bounds, so a turned world-space mask clips to its box)  |
// | "visible" panel| fades in over 0.2 s when "visible" turns true and out when it turns   |
// |                | false; once faded out it is not drawn (engine/ui/PanelAnimation.h)    |
//
// World-space canvases are drawn by the camera in use with the world's depth, so the world
// can stand in front of them; camera canvases are drawn through their own camera over the
// world; overlays straight onto the screen. Subtitles go over everything, at the bottom of
// the view.
#include "engine/Handle.h"
#include "frontend/Fonts.h"
#include "frontend/Gl.h"
#include "frontend/Textures.h"

#include <glm/mat4x4.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Object;
class World;
namespace ui {
class Canvas;
class Text;
} // namespace ui
} // namespace engine

namespace frontend {

class UiRenderer {
public:
    UiRenderer(Textures& textures, Fonts& fonts);
    ~UiRenderer();

    // `drawn` is the camera the world was drawn with (or none); `delta` the unscaled seconds
    // since the previous frame, for the panels' fades.
    void draw(engine::World& world, int width, int height, engine::Camera* drawn, float delta,
              const std::vector<std::string>& subtitles, float uiScale);

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct Scissor {
        int x0, y0, x1, y1;
    };
    struct Pass {
        glm::mat4 viewProj;
        int width, height;
        std::optional<Scissor> scissor;
    };

    void drawCanvas(engine::ui::Canvas& canvas, const glm::mat4& viewProj);
    void drawObject(engine::Object& object, float alpha);
    void drawText(const engine::ui::Text& text, float alpha, const glm::mat4& toWorld,
                  const glm::vec2& rectMin, const glm::vec2& rectSize);
    void drawSubtitles(const std::vector<std::string>& lines, float uiScale);
    float panelShown(engine::Object& object);
    // Pixels per local unit of `toWorld` on the screen, around `point`.
    float pixelsPerUnit(const glm::mat4& toWorld, const glm::vec3& point) const;

    void quad(const glm::vec3 corners[4], glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color,
              GLuint texture);
    void flush();
    void setScissor(const std::optional<Scissor>& scissor);

    Textures& m_textures;
    Fonts& m_fonts;
    gl::Program m_program;
    GLuint m_vao = 0, m_vbo = 0;
    std::vector<Vertex> m_vertices;
    GLuint m_texture = 0;
    Pass m_pass{};
    float m_delta = 0;
    double m_time = 0;
    struct Fade {
        float shown = 0;
        long seenFrame = 0;
    };
    std::unordered_map<engine::ObjectId, Fade> m_fades;
    long m_frame = 0;
};

} // namespace frontend
