#pragma once
// The triangles of shapes on the GPU: the primitives (made once, in the sizes engine/Shape.h
// gives) and the level's glTF meshes (uploaded the first time they are drawn).
#include "engine/Shape.h"
#include "frontend/Gl.h"

#include <map>
#include <memory>

namespace frontend {

class Meshes {
public:
    Meshes();
    const gl::TriangleBuffer& primitive(engine::Primitive p) const { return m_primitives.at(p); }
    const gl::TriangleBuffer& mesh(const engine::Mesh& mesh);
    const gl::TriangleBuffer& of(const engine::Shape& shape) {
        return shape.mesh ? mesh(*shape.mesh) : primitive(shape.primitive);
    }

private:
    std::map<engine::Primitive, gl::TriangleBuffer> m_primitives;
    // Mesh assets belong to the level, which outlives the window.
    std::map<const engine::Mesh*, gl::TriangleBuffer> m_meshes;
};

// The triangles of a primitive, in its own space.
struct Triangles {
    std::vector<gl::Vertex> vertices;
    std::vector<std::uint32_t> indices;
};
Triangles makePrimitive(engine::Primitive p);

} // namespace frontend
