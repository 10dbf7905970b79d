#pragma once
// Draws the world as the camera in use sees it (the last of engine::Camera::drawOrder(): every
// camera fills the whole view, so the one drawn last is the one the learner sees): the sky
// material as background, every enabled shape lit by the scene's light (engine/Light.h), the
// outline of outlined objects as a second pass, then the shapes drawn on top (the target
// arrow) and, in headset-style mode, the controller and its laser.
//
// Outlines: an object's Outline (engine/Outline.h) covers the shapes of the object and of its
// active children; the ring is `outlineWidth` pixels wide around their whole silhouette, drawn
// over whatever stands in front, with the outline colour's alpha times Outline::visibility(),
// so an outline that fades in fades in here.
//
// The sky (World::skyMaterial): "_MainTex" is a panorama (equirectangular, turned by
// "_Rotation" degrees about the vertical and tinted by "_Color"); without a texture the sky is
// a gradient from "_GroundColor" below the horizon through "_HorizonColor" to "_Color" above.
// "_Exposure" scales either (1 when unset). With no sky material the view clears to grey.
#include "frontend/Gl.h"
#include "frontend/Meshes.h"
#include "frontend/Textures.h"

#include <glm/mat4x4.hpp>
#include <optional>

namespace engine {
class Camera;
class World;
class Shape;
} // namespace engine

namespace frontend {

// The laser of the headset-style mode, in world space.
struct Laser {
    glm::vec3 from{0, 0, 0};
    glm::vec3 to{0, 0, 0};
    bool hit = false;
    glm::mat4 controller{1}; // where the controller model is drawn
};

class WorldRenderer {
public:
    explicit WorldRenderer(Textures& textures);

    // Draws into the bound framebuffer of `width` × `height` pixels; returns the camera drawn.
    engine::Camera* draw(engine::World& world, int width, int height, const std::optional<Laser>& laser);

private:
    void drawSky(engine::World& world, const engine::Camera& camera, const glm::mat4& viewProj);
    void drawShape(const engine::Shape& shape);
    void drawUnlit(const gl::TriangleBuffer& mesh, const glm::mat4& model, const glm::vec4& color);

    Textures& m_textures;
    Meshes m_meshes;
    gl::Program m_lit, m_sky, m_outline, m_unlit;
    GLuint m_emptyVao = 0;
};

} // namespace frontend
