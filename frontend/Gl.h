#pragma once
// Small OpenGL 3.3 helpers: shader programs with their uniforms by name, and buffers of
// triangles. Everything here runs on the thread that owns the window's GL context.
#include <epoxy/gl.h>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace frontend::gl {

class Program {
public:
    Program() = default;
    // Compiles and links; throws std::runtime_error with the driver's message on failure
    // (our own shaders, so a failure is a programming error caught at start-up).
    Program(const char* vertex, const char* fragment);
    ~Program();
    Program(Program&& other) noexcept { *this = std::move(other); }
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void use() const { glUseProgram(m_id); }
    void set(const char* name, float v);
    void set(const char* name, int v);
    void set(const char* name, const glm::vec2& v);
    void set(const char* name, const glm::vec3& v);
    void set(const char* name, const glm::vec4& v);
    void set(const char* name, const glm::mat3& v);
    void set(const char* name, const glm::mat4& v);

private:
    GLint location(const char* name);
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_locations;
};

// One vertex of a lit surface.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Indexed triangles on the GPU.
class TriangleBuffer {
public:
    TriangleBuffer() = default;
    TriangleBuffer(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices);
    ~TriangleBuffer();
    TriangleBuffer(TriangleBuffer&& other) noexcept { *this = std::move(other); }
    TriangleBuffer& operator=(TriangleBuffer&& other) noexcept;
    TriangleBuffer(const TriangleBuffer&) = delete;
    TriangleBuffer& operator=(const TriangleBuffer&) = delete;

    void draw() const;

private:
    GLuint m_vao = 0, m_vbo = 0, m_ebo = 0;
    GLsizei m_count = 0;
};

// Float attribute `index` of the bound vertex array: `components` floats at `offset` in each
// vertex of `stride` bytes of the bound array buffer.
void floatAttribute(GLuint index, int components, std::size_t stride, std::size_t offset);

// A texture from RGBA pixels, rows top first.
GLuint makeTexture(int width, int height, const void* rgba, bool smooth = true);

} // namespace frontend::gl
