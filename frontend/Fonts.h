#pragma once
// Fonts (SDL2_ttf) and the layout of texts. Each font is opened once per pixel size; its
// glyphs are rendered the first time they are needed into shared atlas textures (one channel,
// read as alpha), so drawing a text is a list of textured quads.
//
// Layout follows the text's settings (engine/ui/Graphic.h): lines break at "\n" and, with
// wrap, between words where the next word would pass the rectangle's width; a word wider than
// the rectangle stands alone on its line (and overflows). Lines are `lineSpacing` times the
// font's line height apart and sit in the rectangle by the alignment; text that does not fit
// overflows rather than being cut. Kerning applies between letters.
#include <epoxy/gl.h>
#include <filesystem>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::ui {
enum class TextAnchor;
}

namespace frontend {

struct Glyph {
    GLuint texture = 0;
    glm::vec2 uvMin{0, 0}, uvMax{0, 0};
    glm::ivec2 size{0, 0};   // pixels; zero for blanks
    glm::ivec2 offset{0, 0}; // top left of the bitmap from the pen on the baseline, y up
    int advance = 0;
};

class Face {
public:
    Face(TTF_Font* font, int pixelSize);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    const Glyph& glyph(char32_t c);
    int kerning(char32_t left, char32_t right) const;
    int ascent() const { return m_ascent; }
    int lineHeight() const { return m_lineHeight; }
    int pixelSize() const { return m_pixelSize; }

private:
    struct Page {
        GLuint texture = 0;
        int x = 0, y = 0, rowHeight = 0;
    };
    static constexpr int pageSize = 512;
    Page& pageFor(int w, int h);

    TTF_Font* m_font;
    int m_pixelSize;
    int m_ascent, m_lineHeight;
    std::map<char32_t, Glyph> m_glyphs;
    std::vector<Page> m_pages;
};

// One glyph placed by the layout, in pixels from the layout's origin (the rectangle's top
// left corner), y up.
struct PlacedGlyph {
    const Glyph* glyph;
    glm::vec2 position; // the bitmap's top left
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    glm::vec2 caret{0, 0}; // after the last character, on the last line's baseline
    float caretHeight = 0;
    float lineHeight = 0;
};

class Fonts {
public:
    // `defaultFile` is the font of texts that name none; the fonts a level names are files
    // relative to `levelFolder`.
    Fonts(std::string defaultFile, std::filesystem::path levelFolder);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The level's font `file` (empty: the default) at `pixelSize`; the default font stands in
    // for a file that cannot be opened (logged once). Throws std::runtime_error only when the
    // default font itself cannot be opened (Window::open checks that first).
    Face& face(const std::string& file, int pixelSize);

    // Lays `text` out for a rectangle `width` × `height` pixels.
    static TextLayout layout(Face& face, std::string_view text, float width, float height,
                             engine::ui::TextAnchor alignment, bool wrap, float lineSpacing);

private:
    std::string m_default;
    std::filesystem::path m_folder;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> m_faces;
    std::map<std::string, bool> m_broken;
};

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

} // namespace frontend
