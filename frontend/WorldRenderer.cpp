/*
 * Draws the world through the last camera in draw order, sorting the enabled shapes into opaque,
 * see-through and on-top lists. The passes depend on their order: opaque shapes fill the depth
 * buffer, the sky takes the pixels left over, see-through shapes blend over both, and outlines use
 * the stencil marks made by the shapes before them. On-top shapes and the laser come last, over a
 * cleared depth buffer. The passes share GL state and the bound program, so each sets what it
 * needs and restores what the next one relies on.
 */
#include "frontend/WorldRenderer.h"

#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Outline.h"
#include "engine/Shape.h"
#include "engine/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace frontend {

namespace {
// Lighting is worked out per vertex (exact on the flat faces that make up most of a room, and
// cheap for the software renderer, which pays for every pixel's shader).
const char* litVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform int uOrthographic;
out vec3 vLight;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 toEye = uOrthographic == 1 ? -uCameraForward : uCameraPos - world.xyz;
    if (dot(n, toEye) < 0.0) n = -n; // both sides of a surface are lit alike
    // Wrapped diffuse: surfaces turned away from the light still get some of it, as rooms
    // lit by their walls do.
    float diffuse = clamp(dot(n, -uLightDir) * 0.65 + 0.35, 0.0, 1.0);
    vLight = uAmbient + uLightColor * diffuse;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Light scales the colour but not the alpha, so a shape's opacity is its tint times its texture
// however brightly it is lit.
const char* litFragment = R"(#version 330 core
in vec3 vLight;
in vec2 vUv;
uniform vec4 uColor;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = uTextured == 1 ? uColor * texture(uTexture, vUv) : uColor;
    fragColor = vec4(base.rgb * vLight, base.a);
}
)";

// Paired with both the outline and the lit vertex shader. With the latter it ignores the computed
// light, so uViewProj, uModel and uColor are the uniforms that matter.
const char* unlitFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Pushes each vertex away from the projected centre by uWidth pixels. The direction is taken in
// pixels so that a wide window does not skew it. Clip space is 2 units across, so 5 pixels of 1000
// are 5 / 1000 * 2 = 0.01, and the factor clip.w cancels the later perspective divide. A vertex
// right on the centre has no direction and stays put.
const char* outlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
    vec4 clip = uViewProj * uModel * vec4(aPos, 1.0);
    vec4 centre = uViewProj * uModel * vec4(uCenter, 1.0);
    vec2 dir = (clip.xy / clip.w - centre.xy / centre.w) * uViewport;
    if (length(dir) > 1e-6) clip.xy += normalize(dir) / uViewport * 2.0 * uWidth * clip.w;
    gl_Position = clip;
}
)";

// One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole screen, made from the
// vertex number without a buffer. Its depth lies just inside the far plane, so it passes over
// cleared depth and fails behind nearer shapes.
const char* skyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// The view direction of a pixel is the line between its points on the near and far planes, which
// also holds for an orthographic camera. For a panorama, +Z lands at u 0.5, straight up at v 0,
// the horizon at v 0.5, and a rotation of 90 shifts u by 0.25. Without one, dir.y 0 gives the
// horizon colour, 1 the top and -1 the ground. uTop doubles as the panorama's tint.
const char* skyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform float uRotation;
uniform float uExposure;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 c;
    if (uHasTexture == 1) {
        float u = atan(dir.x, dir.z) / 6.28318531 + 0.5 + uRotation / 360.0;
        float v = acos(clamp(dir.y, -1.0, 1.0)) / 3.14159265;
        c = texture(uTexture, vec2(u, v)).rgb * uTop;
    } else if (dir.y >= 0.0) {
        c = mix(uHorizon, uTop, pow(dir.y, 0.6));
    } else {
        c = mix(uHorizon, uGround, pow(-dir.y, 0.4));
    }
    fragColor = vec4(c * uExposure, 1.0);
}
)";

// The outline over this shape: the nearest enabled outline on its object or above.
const engine::Outline* outlineOf(const engine::Shape& shape) {
    // The climb lets one outline on a parent cover the shapes below it. A disabled outline does
    // not end the search: an enabled one further up still applies.
    for (const engine::Object* o = &shape.gameObject(); o; o = o->parent())
        if (auto* outline = o->getComponent<engine::Outline>(); outline && outline->isActiveAndEnabled())
            return outline;
    return nullptr;
}

glm::vec3 rgb(const glm::vec4& c) { return {c.x, c.y, c.z}; }
} // namespace

WorldRenderer::WorldRenderer(Textures& textures)
    : m_textures(textures), m_lit(litVertex, litFragment), m_sky(skyVertex, skyFragment),
      m_outline(outlineVertex, unlitFragment), m_unlit(litVertex, unlitFragment) {
    // The core profile refuses to draw without a vertex array bound, even for the sky, whose
    // shader reads no attributes.
    glGenVertexArrays(1, &m_emptyVao);
}

// Expects world.skyMaterial to be set, which draw() checks. It leaves the sky program bound, so
// the caller must bind its own again.
void WorldRenderer::drawSky(engine::World& world, const engine::Camera&, const glm::mat4& viewProj) {
    const engine::Material* sky = world.skyMaterial.get();
    m_sky.use();
    m_sky.set("uInverseViewProj", glm::inverse(viewProj));
    auto colour = [&](const char* name, glm::vec3 fallback) {
        // An all-zero colour counts as not set and takes the fallback, whereas opaque black, with
        // alpha 1, is kept.
        glm::vec4 c = sky->getColor(name);
        return c == glm::vec4(0) ? fallback : rgb(c);
    };
    engine::TextureRef panorama = sky->mainTexture();
    m_sky.set("uHasTexture", panorama ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures.get(panorama ? panorama->file : ""));
    m_sky.set("uTexture", 0);
    m_sky.set("uRotation", sky->getFloat("_Rotation"));
    // Presence is asked for here, so an exposure set to 0 is honoured and not mistaken for a
    // missing one.
    m_sky.set("uExposure", sky->hasFloat("_Exposure") ? sky->getFloat("_Exposure") : 1.0f);
    // White leaves a panorama's colours as they are; the blue is the top of the plain gradient.
    m_sky.set("uTop", colour("_Color", panorama ? glm::vec3(1) : glm::vec3(0.42f, 0.6f, 0.85f)));
    m_sky.set("uHorizon", colour("_HorizonColor", glm::vec3(0.8f, 0.85f, 0.9f)));
    m_sky.set("uGround", colour("_GroundColor", glm::vec3(0.35f, 0.33f, 0.3f)));
    // The sky is tested against depth but does not write it, so see-through shapes drawn
    // afterwards are compared with the opaque ones alone.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Needs m_lit bound with the frame's camera and light uniforms set, and texture unit 0 active;
// just the values that differ per shape are set here.
void WorldRenderer::drawShape(const engine::Shape& shape) {
    const glm::mat4 model = shape.localToWorld();
    m_lit.set("uModel", model);
    // The inverse transpose keeps normals at right angles to a stretched surface. Under scale
    // (2,1,1) the edge (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes (0.5,1,0), whose
    // dot product is still 0.
    m_lit.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
    m_lit.set("uColor", shape.shownColor());
    engine::TextureRef texture = shape.material ? shape.material->mainTexture() : nullptr;
    m_lit.set("uTextured", texture ? 1 : 0);
    if (texture) glBindTexture(GL_TEXTURE_2D, m_textures.get(texture->file));
    m_meshes.of(shape).draw();
}

// The caller binds m_unlit and sets uViewProj beforehand; several meshes can then be drawn with
// the same view.
void WorldRenderer::drawUnlit(const gl::TriangleBuffer& mesh, const glm::mat4& model,
                              const glm::vec4& color) {
    m_unlit.set("uModel", model);
    m_unlit.set("uColor", color);
    mesh.draw();
}

engine::Camera* WorldRenderer::draw(engine::World& world, int width, int height,
                                    const std::optional<Laser>& laser) {
    // The UI and the inspector draw between two frames and may leave other state behind, so it is
    // set afresh. It must precede glClear, which obeys the scissor and the depth and stencil
    // masks. Culling is off because both sides of a surface are shown, as the lit shader's normal
    // flip expects.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.22f, 0.23f, 0.25f, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    auto cameras = engine::Camera::drawOrder();
    // Without a camera the frame is just the clear colour, and the null result tells the caller
    // so.
    if (cameras.empty()) return nullptr;
    engine::Camera& camera = *cameras.back();
    const glm::mat4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();

    // See-through shapes go last, far first.
    std::vector<const engine::Shape*> opaque, seeThrough, onTop;
    for (const engine::Shape* s : world.enabled<engine::Shape>()) {
        // Tested before opacity, so a see-through shape marked drawOnTop goes to the last pass and
        // not to the blended one.
        if (s->drawOnTop)
            onTop.push_back(s);
        else if (s->shownColor().w < 1)
            seeThrough.push_back(s);
        else
            opaque.push_back(s);
    }
    const glm::vec3 eye = camera.transform().position();
    auto distance = [&](const engine::Shape* s) {
        // Column 3 of the matrix is the shape's origin, so a large floor is ranked by its origin
        // and not by its nearest edge.
        return glm::length(glm::vec3(s->localToWorld()[3]) - eye);
    };
    // Stable, so shapes at equal distance keep the world's order.
    std::stable_sort(seeThrough.begin(), seeThrough.end(),
                     [&](auto* a, auto* b) { return distance(a) > distance(b); });
    // Near first, so that the depth test spares the pixels of what stands behind.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [&](auto* a, auto* b) { return distance(a) < distance(b); });

    const engine::Light* light = engine::Light::current();
    m_lit.use();
    m_lit.set("uViewProj", viewProj);
    // Without a light a fixed one from above stands in, so the level is not left dark. The vector
    // points the way the light travels; the shader negates it.
    m_lit.set("uLightDir",
              light ? glm::normalize(light->direction()) : glm::normalize(glm::vec3(0.35f, -0.8f, 0.5f)));
    m_lit.set("uLightColor", light ? rgb(light->color) * light->intensity : glm::vec3(0.75f, 0.73f, 0.7f));
    m_lit.set("uAmbient", light ? rgb(light->ambientColor) : glm::vec3(0.42f, 0.43f, 0.46f));
    m_lit.set("uCameraPos", eye);
    m_lit.set("uCameraForward", camera.transform().forward());
    m_lit.set("uOrthographic", camera.orthographic ? 1 : 0);
    m_lit.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);

    // Outlined shapes mark their whole silhouette in the stencil, seen or hidden.
    struct Outlined {
        const engine::Shape* shape;
        const engine::Outline* outline;
    };
    std::vector<Outlined> outlined;
    // On-top shapes are not searched, so they get no outline.
    for (auto* list : {&opaque, &seeThrough})
        for (const engine::Shape* s : *list)
            if (const engine::Outline* o = outlineOf(*s); o && o->visibility() > 0)
                outlined.push_back({s, o});
    // The stencil test costs every pixel something: only on while an outline is to be drawn.
    if (!outlined.empty()) glEnable(GL_STENCIL_TEST);
    // The middle argument is for pixels that fail the depth test: replacing there too is what
    // marks the hidden parts of a silhouette.
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    auto drawMarked = [&](const engine::Shape* s) {
        const bool marked =
            std::any_of(outlined.begin(), outlined.end(), [s](auto& o) { return o.shape == s; });
        // An unmarked shape writes nothing to the stencil, not even 0. Otherwise one standing in
        // front would erase the mark and the outline would spill into the silhouette.
        glStencilFunc(GL_ALWAYS, marked ? 1 : 0, 0xFF);
        glStencilMask(marked ? 0xFF : 0x00);
        drawShape(*s);
    };
    for (auto* s : opaque) drawMarked(s);
    // The sky after the opaque shapes, at the far plane: only pixels they left are shaded.
    if (world.skyMaterial) {
        glStencilMask(0x00);
        drawSky(world, camera, viewProj);
        // Uniform values belong to the program, so binding it again brings back the view and light
        // set above.
        m_lit.use();
    }
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target stays opaque: 0.4 over 1 gives 0.4 + 1 * 0.6 =
    // 1, where the colour factors would give 0.16 + 0.6 = 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Sorting by origin can be wrong for large or crossing shapes; without depth writes, a
    // see-through shape drawn too early does not cut away one drawn after it.
    glDepthMask(GL_FALSE);
    for (auto* s : seeThrough) drawMarked(s);
    glDepthMask(GL_TRUE);

    if (!outlined.empty()) {
        m_outline.use();
        m_outline.set("uViewProj", viewProj);
        m_outline.set("uViewport", glm::vec2(width, height));
        // Each shape is drawn again, widened, where the stencil is not 1, which leaves just the
        // rim. With the depth test off the rim shows through walls. Marks are shared, so a rim is
        // not drawn over another outlined shape.
        glDisable(GL_DEPTH_TEST);
        glStencilMask(0x00);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        for (auto& [shape, outline] : outlined) {
            glm::vec4 c = outline->outlineColor;
            // Blending is still on, so visibility fades the rim: alpha 0.8 at visibility 0.5 is
            // drawn at 0.4.
            c.w *= outline->visibility();
            m_outline.set("uModel", shape->localToWorld());
            // The centre is in the shape's own space, since the shader applies uModel to it.
            // Bounds from (0,0,0) to (2,4,2) give (1,2,1).
            m_outline.set("uCenter", shape->mesh ? (shape->mesh->boundsMin + shape->mesh->boundsMax) * 0.5f
                                                 : glm::vec3(0));
            m_outline.set("uWidth", outline->outlineWidth);
            m_outline.set("uColor", c);
            m_meshes.of(*shape).draw();
        }
        glEnable(GL_DEPTH_TEST);
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);

    if (!onTop.empty() || laser) {
        // With the old depths gone these cover the whole scene, yet still hide one another
        // correctly.
        glClear(GL_DEPTH_BUFFER_BIT);
        m_lit.use();
        for (auto* s : onTop) drawShape(*s);
    }
    if (laser) {
        m_unlit.use();
        m_unlit.set("uViewProj", viewProj);
        const glm::vec3 along = laser->to - laser->from;
        const float length = glm::length(along);
        // A beam of almost no length has no direction, and the division below would blow up.
        if (length > 1e-4f) {
            // Read right to left: stretch the cube, turn its +Z along the beam, move it to the
            // middle. A beam from z 0 to z 4 is centred at 2 and scaled by 4. quatLookAt turns -Z
            // to the given direction, hence the minus sign.
            glm::mat4 beam = glm::translate(glm::mat4(1), laser->from + along * 0.5f) *
                             glm::mat4_cast(glm::quatLookAt(-along / length, glm::vec3(0, 1, 0))) *
                             glm::scale(glm::mat4(1), glm::vec3(0.006f, 0.006f, length));
            drawUnlit(m_meshes.primitive(engine::Primitive::Cube), beam, {1, 0.25f, 0.2f, 0.85f});
        }
        if (laser->hit)
            drawUnlit(m_meshes.primitive(engine::Primitive::Sphere),
                      glm::scale(glm::translate(glm::mat4(1), laser->to), glm::vec3(0.03f)),
                      {1, 0.9f, 0.3f, 1});
        m_lit.use();
        // The matrix from Window::aim() already holds position, turn and size, so it serves as the
        // model matrix unchanged.
        m_lit.set("uModel", laser->controller);
        m_lit.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(laser->controller))));
        m_lit.set("uColor", glm::vec4(0.15f, 0.16f, 0.2f, 1));
        m_lit.set("uTextured", 0);
        m_meshes.primitive(engine::Primitive::Cube).draw();
    }
    // The start of the next frame does not turn blending off, and its opaque pass counts on it
    // being off.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return &camera;
}

} // namespace frontend
