/*
 * Maps level file names to GL textures, loading each on first request and converting it to four
 * bytes per pixel. A single white texel stands in for an empty name or a picture that could not be
 * loaded, so callers can multiply by the texture without a special case. Construction, get() and
 * destruction all need a current GL context.
 */
#include "frontend/Textures.h"

#include "engine/World.h"
#include "frontend/Gl.h"

#include <SDL2/SDL_image.h>

namespace frontend {

Textures::Textures(std::filesystem::path levelFolder) : m_folder(std::move(levelFolder)) {
    const unsigned char white[4] = {255, 255, 255, 255};
    m_white = gl::makeTexture(1, 1, white, false);
}

Textures::~Textures() {
    // Failed files are stored under the shared white texture, which must be deleted just once,
    // below.
    for (auto& [file, t] : m_loaded)
        if (t != m_white) glDeleteTextures(1, &t);
    glDeleteTextures(1, &m_white);
}

GLuint Textures::get(const std::string& file) {
    if (file.empty()) return m_white;
    auto it = m_loaded.find(file);
    if (it != m_loaded.end()) return it->second;
    GLuint texture = m_white;
    const std::string path = (m_folder / file).string();
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)) {
            SDL_LockSurface(rgba);
            // makeTexture() is given no row pitch, so rows have to be packed without padding: a
            // picture 100 wide needs a pitch of 400. Otherwise the texture stays white.
            if (rgba->pitch == rgba->w * 4) texture = gl::makeTexture(rgba->w, rgba->h, rgba->pixels);
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
        }
        SDL_FreeSurface(loaded);
    } else {
        engine::log().error("cannot show the picture " + path + ": " + IMG_GetError());
    }
    // Stored on failure as well, so that a bad file is not read again at each draw.
    m_loaded.emplace(file, texture);
    return texture;
}

} // namespace frontend
