/*
 * Generates vertex and index lists for simple solids and turns them, like loaded meshes, into GPU
 * buffers. makePrimitive() picks a shape and assembles it from helpers that append to one
 * Triangles and offset their indices by the vertices already there, so several parts can be joined
 * in one list. The Meshes constructor uploads the primitives up front, while mesh() converts and
 * uploads a loaded mesh on its first request and answers from its map after that.
 */
#include "frontend/Meshes.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace frontend {

namespace {
using engine::Primitive;

// The normal is right × up, and both triangles wind counter-clockwise seen from the side it points
// to, so swapping `right` and `up` turns the face over. The two must not be zero or parallel, or
// normalising their cross product gives NaN. v is 1 at `origin` and 0 along the far `up` edge, so
// pictures stand upright.
void quad(Triangles& t, glm::vec3 origin, glm::vec3 right, glm::vec3 up) {
    const glm::vec3 n = glm::normalize(glm::cross(right, up));
    const auto base = static_cast<std::uint32_t>(t.vertices.size());
    t.vertices.push_back({origin, n, {0, 1}});
    t.vertices.push_back({origin + right, n, {1, 1}});
    t.vertices.push_back({origin + right + up, n, {1, 0}});
    t.vertices.push_back({origin + up, n, {0, 0}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) t.indices.push_back(base + i);
}

// A surface of revolution about Y: `profile` gives (radius, height, normal's radial and
// vertical parts) from the bottom up.
struct Ring {
    float radius, y, nr, ny;
};
// Needs at least two rings, because v is divided by the number of rings less one. Rings may have
// radius 0, as at a pole, as long as their normal parts are not both 0.
void lathe(Triangles& t, const std::vector<Ring>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(t.vertices.size());
    for (std::size_t r = 0; r < profile.size(); ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(a), 0, std::cos(a));
            const Ring& ring = profile[r];
            glm::vec3 p = dir * ring.radius + glm::vec3(0, ring.y, 0);
            glm::vec3 n = glm::normalize(dir * ring.nr + glm::vec3(0, ring.ny, 0));
            t.vertices.push_back({p,
                                  n,
                                  {static_cast<float>(s) / static_cast<float>(segments),
                                   1 - static_cast<float>(r) / static_cast<float>(profile.size() - 1)}});
        }
    // Each ring has segments + 1 vertices: the last repeats the first position but with u = 1, so
    // the texture does not run backwards across the seam. With 24 segments the stride is 25, and
    // for base 0, r = 1, s = 2 the corners are 27, 28, 52 and 53.
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            std::uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (std::uint32_t i : {a, b, d, a, d, c}) t.indices.push_back(i);
        }
}

// Rings of a half sphere about (0, centreY, 0), from `fromDeg` to `toDeg` of latitude.
std::vector<Ring> latitudes(float radius, float centreY, float fromDeg, float toDeg, int steps) {
    std::vector<Ring> out;
    for (int i = 0; i <= steps; ++i) {
        // Both ends are included, so `steps` gives steps + 1 rings and must not be 0. From 0 to 90
        // degrees in 6 steps, i = 2 is 30 degrees: for radius 0.5 about centreY 0.5, a ring of
        // radius 0.433 at height 0.75.
        const float phi =
            glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps));
        out.push_back(
            {radius * std::cos(phi), centreY + radius * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return out;
}

// The rim gets its own vertices even where it meets a lathe's edge, because its normals point
// along Y and shared ones would shade the edge as round. The index order flips with `up` to keep
// the winding in step with the normal.
void disc(Triangles& t, float y, float radius, bool up, int segments) {
    const glm::vec3 n(0, up ? 1 : -1, 0);
    const auto centre = static_cast<std::uint32_t>(t.vertices.size());
    t.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        t.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        if (up)
            for (std::uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) t.indices.push_back(i);
        else
            for (std::uint32_t i : {centre, centre + 2 + s, centre + 1 + s}) t.indices.push_back(i);
    }
}
} // namespace

Triangles makePrimitive(Primitive p) {
    Triangles t;
    constexpr int segments = 24;
    switch (p) {
    case Primitive::Cube: {
        const float h = 0.5f;
        quad(t, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}); // -Z
        quad(t, {h, -h, h}, {-1, 0, 0}, {0, 1, 0});  // +Z
        quad(t, {h, -h, -h}, {0, 0, 1}, {0, 1, 0});  // +X
        quad(t, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}); // -X
        quad(t, {-h, h, -h}, {1, 0, 0}, {0, 0, 1});  // +Y
        quad(t, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}); // -Y
        break;
    }
    case Primitive::Sphere: {
        auto profile = latitudes(0.5f, 0, -90, 90, 16);
        lathe(t, profile, segments);
        break;
    }
    case Primitive::Capsule: {
        // The lower half ends and the upper half begins with a ring of radius 0.5, at y = -0.5 and
        // y = 0.5. Joined in one profile, the lathe's strip between those two rings becomes the
        // straight side, and the whole reaches from -1 to 1.
        auto profile = latitudes(0.5f, -0.5f, -90, 0, 6);
        auto top = latitudes(0.5f, 0.5f, 0, 90, 6);
        profile.insert(profile.end(), top.begin(), top.end());
        lathe(t, profile, segments);
        break;
    }
    case Primitive::Cylinder:
        lathe(t, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
        disc(t, 1, 0.5f, true, segments);
        disc(t, -1, 0.5f, false, segments);
        break;
    case Primitive::Plane:
        // `right` is along Z and `up` along X so that their cross product points to +Y.
        quad(t, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0});
        break;
    case Primitive::Quad:
        quad(t, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0});
        break;
    }
    return t;
}

Meshes::Meshes() {
    // primitive() looks shapes up with at(), which throws for one missing from this list, so a new
    // primitive has to be added here as well as in makePrimitive().
    for (Primitive p : {Primitive::Cube, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder,
                        Primitive::Plane, Primitive::Quad}) {
        Triangles t = makePrimitive(p);
        m_primitives.emplace(p, gl::TriangleBuffer(t.vertices, t.indices));
    }
}

// The key is the mesh's address, so changes to a mesh after its first upload are not picked up.
// The returned reference stays valid as more meshes are added, since map nodes do not move.
const gl::TriangleBuffer& Meshes::mesh(const engine::Mesh& mesh) {
    auto it = m_meshes.find(&mesh);
    if (it != m_meshes.end()) return it->second;
    std::vector<gl::Vertex> vertices;
    vertices.reserve(mesh.positions.size());
    // Vertices match positions one to one, which lets the mesh's indices be used unchanged. Short
    // or absent normals and uvs are filled with straight up and (0, 0).
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        vertices.push_back({mesh.positions[i], i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0),
                            i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0)});
    return m_meshes.emplace(&mesh, gl::TriangleBuffer(vertices, mesh.indices)).first->second;
}

} // namespace frontend
