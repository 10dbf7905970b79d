#pragma once
// Pictures and textures of the level on the GPU, loaded from their files (PNG or JPEG, with
// SDL2_image) the first time something draws them and kept for the run. A file that cannot be
// read, which `play --check` normally rules out, logs an error once and draws as plain white.
#include <epoxy/gl.h>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace frontend {

class Textures {
public:
    explicit Textures(std::filesystem::path levelFolder);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The texture of a level file (relative to the level folder); white for an empty name.
    GLuint get(const std::string& file);
    GLuint white() const { return m_white; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::unordered_map<std::string, GLuint> m_loaded;
    GLuint m_white = 0;
};

} // namespace frontend
