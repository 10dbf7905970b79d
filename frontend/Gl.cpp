/*
 * Wraps raw OpenGL object names so that compile and link errors become exceptions and shader
 * programs and vertex buffers are released by their owners. A program is built from two compiled
 * stages, then bound with use() before its uniforms are set, because the setters write to
 * whichever program is current. Mesh data goes once into static buffers whose layout a vertex
 * array remembers, so drawing needs just that one binding. Textures come back as plain names that
 * the caller has to delete.
 */
#include "frontend/Gl.h"

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <utility>

namespace frontend::gl {

namespace {
// The shader is deleted before the throw, since no owner holds its name yet; the log is cut to
// what fits in 2048 bytes.
GLuint compileStage(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}
} // namespace

Program::Program(const char* vertex, const char* fragment) {
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment);
    m_id = glCreateProgram();
    glAttachShader(m_id, vs);
    glAttachShader(m_id, fs);
    glLinkProgram(m_id);
    // Deleting an attached shader just flags it: GL frees it together with the program, so no
    // stage names need to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(m_id, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
}

Program::~Program() {
    if (m_id) glDeleteProgram(m_id);
}

// Swapping hands the old program to `other`, whose destructor deletes it. The move constructor
// relies on this too: it starts with id 0, so the moved-from object ends up with 0 and deletes
// nothing.
Program& Program::operator=(Program&& other) noexcept {
    std::swap(m_id, other.m_id);
    std::swap(m_locations, other.m_locations);
    return *this;
}

// Asks the driver once per name and then answers from the map. A name the linked program does not
// use gives -1, which is cached as well and which glUniform* silently ignores.
GLint Program::location(const char* name) {
    auto it = m_locations.find(name);
    if (it != m_locations.end()) return it->second;
    GLint l = glGetUniformLocation(m_id, name);
    m_locations.emplace(name, l);
    return l;
}

void Program::set(const char* name, float v) { glUniform1f(location(name), v); }
void Program::set(const char* name, int v) { glUniform1i(location(name), v); }
void Program::set(const char* name, const glm::vec2& v) {
    glUniform2fv(location(name), 1, glm::value_ptr(v));
}
void Program::set(const char* name, const glm::vec3& v) {
    glUniform3fv(location(name), 1, glm::value_ptr(v));
}
void Program::set(const char* name, const glm::vec4& v) {
    glUniform4fv(location(name), 1, glm::value_ptr(v));
}
void Program::set(const char* name, const glm::mat3& v) {
    // GL_FALSE means no transposing: glm stores matrices by column, as GL expects.
    glUniformMatrix3fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}
void Program::set(const char* name, const glm::mat4& v) {
    glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}

TriangleBuffer::TriangleBuffer(const std::vector<Vertex>& vertices,
                               const std::vector<std::uint32_t>& indices) {
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_ebo);
    // The element buffer binding is stored in the bound vertex array, so the array must be bound
    // before this and unbound before any other index buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Attributes 0, 1 and 2 must match the shaders' input locations. With tightly packed floats
    // the offsets are 0, 12 and 24 in a 32-byte vertex.
    floatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
    floatAttribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
    floatAttribute(2, 2, sizeof(Vertex), offsetof(Vertex, uv));
    glBindVertexArray(0);
    m_count = static_cast<GLsizei>(indices.size());
}

TriangleBuffer::~TriangleBuffer() {
    if (m_ebo) glDeleteBuffers(1, &m_ebo);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

TriangleBuffer& TriangleBuffer::operator=(TriangleBuffer&& other) noexcept {
    std::swap(m_vao, other.m_vao);
    std::swap(m_vbo, other.m_vbo);
    std::swap(m_ebo, other.m_ebo);
    std::swap(m_count, other.m_count);
    return *this;
}

void TriangleBuffer::draw() const {
    glBindVertexArray(m_vao);
    glDrawElements(GL_TRIANGLES, m_count, GL_UNSIGNED_INT, nullptr);
}

void floatAttribute(GLuint index, int components, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(offset));
}

GLuint makeTexture(int width, int height, const void* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The smooth minifying filter samples mipmaps, so without these levels the texture would be
    // incomplete; GL_NEAREST reads level 0 alone.
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

} // namespace frontend::gl
