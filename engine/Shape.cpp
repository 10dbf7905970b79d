/*
 * Turns glTF files into flat triangle arrays and works out where and in what colour a shape is
 * drawn. `Mesh::checkFile` parses the file through callbacks fenced to the level folder, then
 * `addNode` walks the scene, multiplying transforms down the tree, and `addMesh` appends each mesh
 * with them already applied. Problems travel back up as text, an empty text meaning success.
 * Bounds and unit normals are computed last, once every triangle is in.
 */
#include "engine/Shape.h"

#include "engine/AssetTypes.h"
#include "engine/Object.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <tiny_gltf.h>

namespace engine {

namespace {

// --- glTF -----------------------------------------------------------------------------------

// File access for tinygltf, kept inside the level folder.
struct Fence {
    // Must already be canonical, because `inside` compares the two paths as text.
    std::filesystem::path folder;
    bool inside(const std::string& path) const {
        std::error_code ec;
        // Resolves ".." and links before comparing, and accepts paths that do not exist. With the
        // folder /levels/a, the path /levels/a/../b/x.bin becomes /levels/b/x.bin, which is
        // ../b/x.bin relative to the folder and so is refused.
        auto full = std::filesystem::weakly_canonical(path, ec);
        if (ec) return false;
        auto rel = full.lexically_relative(folder);
        return !rel.empty() && *rel.begin() != "..";
    }
};

bool fileExists(const std::string& path, void* user) {
    std::error_code ec;
    return static_cast<Fence*>(user)->inside(path) && std::filesystem::is_regular_file(path, ec);
}
// Paths stay as written: "~" and environment variables are not expanded.
std::string expandPath(const std::string& path, void*) { return path; }
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (!static_cast<Fence*>(user)->inside(path)) {
        if (err) *err += "the file " + path + " lies outside the level folder\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}
// Images of the file are not used: the shape's material applies.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // True counts the image as loaded; false would make the whole file fail over a picture nobody
    // uses.
    return true;
}

// Reads `count` elements of `components` floats (or integers for indices) from an accessor,
// with every offset checked against its buffer.
class AccessorReader {
public:
    // Each early return leaves `m_ok` false, so callers must test `ok()` before reading an
    // element. An accessor with no elements is also not ok, though its type and count are filled
    // in.
    AccessorReader(const tinygltf::Model& m, int index) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) return;
        const auto& a = m.accessors[static_cast<std::size_t>(index)];
        // A sparse accessor replaces some of its values from elsewhere, which plain strided reads
        // would miss, so it is refused.
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()) || a.sparse.isSparse)
            return;
        const auto& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return;
        const auto& buffer = m.buffers[static_cast<std::size_t>(view.buffer)].data;
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        if (componentSize <= 0 || components <= 0) return;
        m_elementSize = static_cast<std::size_t>(componentSize * components);
        // A stride of 0 means the elements are tightly packed.
        m_stride = view.byteStride ? view.byteStride : m_elementSize;
        m_start = view.byteOffset + a.byteOffset;
        m_count = a.count;
        m_componentType = a.componentType;
        m_components = components;
        const std::size_t viewEnd = view.byteOffset + view.byteLength;
        if (m_count == 0) return;
        // The last element needs only its own size, not a full stride. Three positions of 12
        // bytes, interleaved at a stride of 24 from offset 0, end at 2 * 24 + 12 = 60, not 72.
        const std::size_t last = m_start + (m_count - 1) * m_stride + m_elementSize;
        if (last > viewEnd || viewEnd > buffer.size() || m_stride < m_elementSize) return;
        m_data = buffer.data();
        m_ok = true;
    }
    bool ok() const { return m_ok; }
    std::size_t count() const { return m_count; }
    int components() const { return m_components; }
    int componentType() const { return m_componentType; }
    // Copies the bytes because the address may not be aligned for a float. Neither `i` nor the
    // component type is checked here: callers first make sure that the accessor holds floats and
    // that `i` is below `count()`.
    float floatAt(std::size_t i, int c) const {
        float f;
        std::memcpy(&f, m_data + m_start + i * m_stride + static_cast<std::size_t>(c) * 4, 4);
        return f;
    }
    std::uint32_t indexAt(std::size_t i) const {
        const unsigned char* p = m_data + m_start + i * m_stride;
        switch (m_componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }

private:
    const unsigned char* m_data = nullptr;
    std::size_t m_start = 0, m_stride = 0, m_elementSize = 0, m_count = 0;
    int m_componentType = 0, m_components = 0;
    bool m_ok = false;
};

glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    // Both glTF and glm store matrices column by column, so the 16 values copy straight across. A
    // node with a matrix ignores its separate translation, rotation and scale.
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    // Points are scaled first, then rotated, then moved. With translation (1, 0, 0) and scale 2,
    // the point (1, 0, 0) lands on (3, 0, 0).
    glm::mat4 m(1);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Appends one mesh's triangles; returns what is wrong, or an empty text.
std::string addMesh(Mesh& out, const tinygltf::Model& model, int meshIndex, const glm::mat4& matrix) {
    if (meshIndex < 0 || meshIndex >= static_cast<int>(model.meshes.size()))
        return "a node names a missing mesh";
    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling X by 2 turns
    // the surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5, 1, 0),
    // whose dot product is still 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    for (const auto& prim : model.meshes[static_cast<std::size_t>(meshIndex)].primitives) {
        // Points, lines, strips and fans are passed over without an error; a mode of -1 is one
        // left unset and counts as triangles.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return "a mesh primitive has no POSITION";
        AccessorReader positions(model, pos->second);
        if (!positions.ok() || positions.components() != 3 ||
            positions.componentType() != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return "a POSITION accessor is broken or not three floats";
        // Both are optional, but when present they must have one element per position, since the
        // loop below reads all three with the same index.
        std::optional<AccessorReader> normals, uvs;
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
            normals.emplace(model, it->second);
            if (!normals->ok() || normals->count() != positions.count() || normals->components() != 3 ||
                normals->componentType() != TINYGLTF_COMPONENT_TYPE_FLOAT)
                return "a NORMAL accessor is broken or does not match its positions";
        }
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
            uvs.emplace(model, it->second);
            if (!uvs->ok() || uvs->count() != positions.count() || uvs->components() != 2)
                return "a TEXCOORD_0 accessor is broken";
            if (uvs->componentType() != TINYGLTF_COMPONENT_TYPE_FLOAT)
                uvs.reset(); // only float coordinates are read
        }
        // Indices in the file count from the start of their own primitive. If 24 positions are
        // already stored, this primitive's index 0 becomes 24.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        for (std::size_t i = 0; i < positions.count(); ++i) {
            glm::vec3 p(positions.floatAt(i, 0), positions.floatAt(i, 1), positions.floatAt(i, 2));
            out.positions.push_back(glm::vec3(matrix * glm::vec4(p, 1)));
            // Without normals in the file this zero is the starting sum for the triangle normals
            // added further down.
            glm::vec3 n(0, 0, 0);
            if (normals)
                n = normalMatrix *
                    glm::vec3(normals->floatAt(i, 0), normals->floatAt(i, 1), normals->floatAt(i, 2));
            out.normals.push_back(n);
            out.uvs.push_back(uvs ? glm::vec2(uvs->floatAt(i, 0), uvs->floatAt(i, 1)) : glm::vec2(0));
        }
        // Marks where this primitive's triangles begin, so that computed normals leave earlier
        // primitives alone.
        const std::size_t firstIndex = out.indices.size();
        if (prim.indices >= 0) {
            AccessorReader idx(model, prim.indices);
            if (!idx.ok() || idx.components() != 1) return "an index accessor is broken";
            // Indices left over after the last full triangle are dropped: 7 indices give two
            // triangles.
            for (std::size_t i = 0; i + 2 < idx.count(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    std::uint32_t v = idx.indexAt(i + static_cast<std::size_t>(k));
                    // Checked against this primitive's own count, before `base` is added;
                    // otherwise a bad index could land in another primitive's positions.
                    if (v >= positions.count()) return "an index points past its positions";
                    out.indices.push_back(base + v);
                }
        } else {
            // Without indices, consecutive positions form the triangles: 6 positions give 0-1-2
            // and 3-4-5.
            for (std::uint32_t i = 0; i + 2 < positions.count(); i += 3)
                for (std::uint32_t k = 0; k < 3; ++k) out.indices.push_back(base + i + k);
        }
        if (!normals) // flat normals from the triangles
            for (std::size_t i = firstIndex; i + 2 < out.indices.size(); i += 3) {
                auto& a = out.positions[out.indices[i]];
                auto& b = out.positions[out.indices[i + 1]];
                auto& c = out.positions[out.indices[i + 2]];
                // The positions are already transformed, so `normalMatrix` is not applied again.
                // The cross product is twice the triangle's area long, so at a shared position
                // larger triangles weigh more; `checkFile` brings the sum to unit length.
                glm::vec3 n = glm::cross(b - a, c - a);
                for (int k = 0; k < 3; ++k) out.normals[out.indices[i + static_cast<std::size_t>(k)]] += n;
            }
    }
    return "";
}

std::string addNode(Mesh& out, const tinygltf::Model& model, int nodeIndex, const glm::mat4& parent,
                    int depth) {
    if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()))
        return "a scene names a missing node";
    // Also ends the recursion when a node is its own descendant. The scene's root nodes are at
    // depth 0.
    if (depth > 64) return "nodes nest more than 64 deep";
    const auto& node = model.nodes[static_cast<std::size_t>(nodeIndex)];
    // The parent goes on the left, so a child's transform acts within its parent's space.
    const glm::mat4 m = parent * nodeMatrix(node);
    if (node.mesh >= 0)
        if (auto problem = addMesh(out, model, node.mesh, m); !problem.empty()) return problem;
    for (int child : node.children)
        if (auto problem = addNode(out, model, child, m, depth + 1); !problem.empty()) return problem;
    return "";
}
} // namespace

// No geometry is read here: the arrays stay empty until `checkFile` fills them. The result is null
// when the file field cannot be read.
std::shared_ptr<Mesh> Mesh::read(const FieldSource& s, FieldErrors& e) {
    auto mesh = std::make_shared<Mesh>();
    return detail::readRequiredFile(s, mesh->file, "a mesh (glTF 2.0, .gltf or .glb)", e) ? mesh : nullptr;
}

// Returns an empty text on success. If parsing fails the mesh's arrays are untouched; if a later
// step fails they may hold part of the new geometry, so the mesh must not be used.
std::string Mesh::checkFile(Mesh& mesh, const std::filesystem::path& file,
                            const std::filesystem::path& folder) {
    std::error_code ec;
    Fence fence{std::filesystem::weakly_canonical(folder, ec)};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skipImage, nullptr);
    // The callbacks get `fence` as their user pointer, so it has to outlive the load calls below.
    loader.SetFsCallbacks({&fileExists, &expandPath, &readWholeFile, &refuseWrite, &fence});
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = file.extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Joins the loader's message into one line, to fit into a single error text.
        std::replace(err.begin(), err.end(), '\n', ' ');
        return "not a readable glTF 2.0 file" + (err.empty() ? std::string() : ": " + err);
    }
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.indices.clear();
    std::string problem;
    if (!model.scenes.empty()) {
        // A missing or out-of-range default scene falls back to the first one.
        const int scene =
            model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                ? model.defaultScene
                : 0;
        for (int n : model.scenes[static_cast<std::size_t>(scene)].nodes)
            if (problem = addNode(mesh, model, n, glm::mat4(1), 0); !problem.empty()) break;
    } else {
        // With no scene to place them, the meshes keep their own coordinates, and node transforms
        // are not applied.
        for (int i = 0; i < static_cast<int>(model.meshes.size()) && problem.empty(); ++i)
            problem = addMesh(mesh, model, i, glm::mat4(1));
    }
    if (!problem.empty()) return "a broken glTF file: " + problem;
    // Past this check `positions` cannot be empty, as every index was matched to a position;
    // `front()` below relies on that.
    if (mesh.indices.empty()) return "a glTF file without triangles";
    mesh.boundsMin = mesh.boundsMax = mesh.positions.front();
    for (auto& p : mesh.positions) {
        mesh.boundsMin = glm::min(mesh.boundsMin, p);
        mesh.boundsMax = glm::max(mesh.boundsMax, p);
    }
    for (auto& n : mesh.normals) {
        float len = glm::length(n);
        // Transforms and summed triangles leave normals of any length. A near-zero one, from a
        // position no triangle uses or from triangles without area, has no direction to keep and
        // becomes straight up.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    return "";
}

// --- Shape ----------------------------------------------------------------------------------

void Shape::describe(ClassBuilder<Shape>& c) {
    ENGINE_FIELDS(c, primitive, mesh, material, color, center, size, drawOnTop);
}

glm::mat4 Shape::localToWorld() const {
    // Read from right to left: `size` scales about the shape's origin, `center` shifts the result,
    // then the object's matrix applies. `center` is thus not scaled by `size`: with size 2 and
    // center (1, 0, 0), the point (0.5, 0, 0) goes to (2, 0, 0) in the object's space.
    return glm::scale(glm::translate(transform().localToWorldMatrix(), center), size);
}

glm::vec4 Shape::shownColor() const {
    // Multiplied channel by channel, alpha included: a material colour (0.5, 0.5, 0.5, 1) with
    // `color` (1, 0, 0, 0.5) shows as (0.5, 0, 0, 0.5).
    return (material && material->hasColor(Material::colorName) ? material->color() : glm::vec4(1)) * color;
}

} // namespace engine
