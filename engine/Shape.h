#pragma once
// Renderable shapes: what the window front end draws of the world. A Shape gives its object a
// primitive, or a mesh read from a glTF 2.0 file, with a material; an object may carry several.
// Headless runs ignore shapes: nothing here runs per frame and nothing collides (colliders are
// separate, engine/Physics.h).
//
// Primitives, in the shape's own space before `size` and `center` apply (the same as a
// collider of that size would be):
//
// | primitive | extent                                                           |
// |-----------|------------------------------------------------------------------|
// | Cube      | 1 × 1 × 1, centred                                               |
// | Sphere    | diameter 1, centred                                              |
// | Capsule   | height 2 along Y, radius 0.5, centred                            |
// | Cylinder  | height 2 along Y, radius 0.5, centred                            |
// | Plane     | 10 × 10 in XZ, facing +Y                                         |
// | Quad      | 1 × 1 in XY, facing -Z (towards a camera that looks along +Z)    |
//
// With a `mesh` the primitive is not used: the mesh's triangles are drawn in its own units.
// A shape is drawn while it is enabled and its object active (World::enabled<Shape>()); its world matrix is
// the object's, then `center`, then `size`. The colour is the material's "_Color" (white without a material
// or a colour) times `color`, and its texture the material's "_MainTex"; a colour with alpha below 1 is drawn
// see-through. `drawOnTop` shapes are drawn after the rest of the world, over it (markers such as the target
// arrow).
//
// Authored form: {Shape: {primitive: Capsule, size: [0.6, 0.9, 0.6], material: skin}} or
// {Shape: {mesh: arrow, color: [1, 0.5, 0, 1]}}.
#include "engine/Assets.h"
#include "engine/ClassInfo.h"
#include "engine/Material.h"

#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The triangles of a glTF 2.0 file (.gltf with its buffers, or .glb), read when the level is
// loaded: every triangle primitive of every mesh in the file's default scene (or, without
// scenes, of every mesh), placed by the scene's node transforms. Materials, images and
// animations in the file are not read; the shape's material applies. Buffers must lie inside
// the level folder. Authored form: {mesh: ID, file: PATH}.
struct Mesh : Asset {
    static constexpr const char* assetType = "mesh";
    std::string file; // relative to the level folder
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;     // one per position (computed when the file has none)
    std::vector<glm::vec2> uvs;         // one per position ((0, 0) when the file has none)
    std::vector<std::uint32_t> indices; // three per triangle
    glm::vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};

    static std::shared_ptr<Mesh> read(const FieldSource& s, FieldErrors& e);
    static std::string checkFile(Mesh& mesh, const std::filesystem::path& file,
                                 const std::filesystem::path& folder);
};
using MeshRef = std::shared_ptr<const Mesh>;

enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Shape : public Behaviour {
    ENGINE_BEHAVIOUR(Shape)
    ENGINE_TRACK_ENABLED(Shape) // World::enabled<Shape>(): what the front end draws
public:
    Primitive primitive = Primitive::Cube;
    MeshRef mesh; // drawn instead of the primitive when set
    MaterialRef material;
    glm::vec4 color{1, 1, 1, 1};
    glm::vec3 center{0, 0, 0};
    glm::vec3 size{1, 1, 1};
    bool drawOnTop = false;

    static void describe(ClassBuilder<Shape>& c);

    // The shape's own space to the world.
    glm::mat4 localToWorld() const;
    // The colour drawn: the material's "_Color" (white without a material or when it sets none)
    // times `color`.
    glm::vec4 shownColor() const;
};

ENGINE_ENUM_NAMES(Primitive, Cube, Sphere, Capsule, Cylinder, Plane, Quad)

} // namespace engine
