/*
 * Rasterises font glyphs on demand into texture pages and lays out text with them. Fonts caches
 * one Face per file and pixel size; a Face caches its glyphs, each with its place on a page and
 * its offset from the pen. Layout decodes the text, breaks it into lines, aligns them in a box and
 * returns pointers to the cached glyphs, so a layout must not outlive its Face. Creating and
 * destroying faces and glyphs needs a current GL context and SDL_ttf still initialised.
 */
#include "frontend/Fonts.h"

#include "engine/World.h"
#include "engine/ui/Graphic.h"

#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace frontend {

// Each continuation byte adds six bits: C3 A9 gives 3 from the lead byte, then 3 * 64 + 0x29 =
// 0xE9. A malformed sequence yields U+FFFD instead of an error.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (b >= 0x80) {
            if ((b & 0xE0) == 0xC0)
                extra = 1;
            else if ((b & 0xF0) == 0xE0)
                extra = 2;
            else if ((b & 0xF8) == 0xF0)
                extra = 3;
            else
                extra = 99;
        }
        char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
        // A sequence cut off by the end of the text is refused before a byte past the end is read.
        bool ok = extra < 4 && i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just one byte, so a good character after a broken lead is kept: C3 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

Face::Face(TTF_Font* font, int pixelSize)
    : m_font(font), m_pixelSize(pixelSize), m_ascent(TTF_FontAscent(font)),
      m_lineHeight(TTF_FontLineSkip(font)) {}

Face::~Face() {
    for (auto& p : m_pages) glDeleteTextures(1, &p.texture);
    TTF_CloseFont(m_font);
}

// Finds room for a w by h bitmap by filling rows from left to right and top to bottom. Only the
// last page is tried; earlier ones take no more glyphs. The caller must advance x and rowHeight
// after placing its bitmap, or the next one lands on top of it.
Face::Page& Face::pageFor(int w, int h) {
    if (!m_pages.empty()) {
        Page& p = m_pages.back();
        if (p.x + w > pageSize) {
            p.x = 0;
            // The spare texel between rows, like the one between glyphs, keeps linear filtering
            // from picking up a neighbour's ink.
            p.y += p.rowHeight + 1;
            p.rowHeight = 0;
        }
        if (p.y + h <= pageSize) return p;
    }
    Page p;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    // Uploaded as zeros because a texture created without data has undefined contents, which would
    // show in the gaps.
    std::vector<unsigned char> zero(static_cast<std::size_t>(pageSize * pageSize), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pageSize, pageSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The single channel holds coverage; shaders sampling the page see white with that coverage as
    // alpha.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    m_pages.push_back(p);
    return m_pages.back();
}

// Returns the cached entry, rendering it on first use. TextLayout keeps pointers to these entries,
// so the container must not move them when it grows.
const Glyph& Face::glyph(char32_t c) {
    auto it = m_glyphs.find(c);
    if (it != m_glyphs.end()) return it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(m_font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0)
        return glyph(c == 0xFFFD ? U'?' : U'\uFFFD');
    g.advance = advance;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(m_font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (s && s->format->BytesPerPixel == 4) {
        SDL_LockSurface(s);
        // Keep only the inked part of the bitmap (the surface is a whole line high).
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        auto alpha = [&](int x, int y) {
            auto px = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s->pixels) +
                                                      y * s->pitch)[x];
            // Blended glyph surfaces are 32-bit ARGB, with alpha in the top byte.
            return static_cast<unsigned char>(px >> 24);
        };
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (alpha(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 >= x0) {
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            std::vector<unsigned char> bits(static_cast<std::size_t>(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(y * w + x)] = alpha(x0 + x, y0 + y);
            Page& page = pageFor(w, h);
            glBindTexture(GL_TEXTURE_2D, page.texture);
            // Rows are packed without padding. With the default alignment of 4, a glyph 5 wide
            // would be read in steps of 8 bytes and come out skewed.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, page.x, page.y, w, h, GL_RED, GL_UNSIGNED_BYTE, bits.data());
            g.texture = page.texture;
            // The bitmap's top row is uploaded first, so uvMin is the glyph's top left corner.
            g.uvMin = glm::vec2(page.x, page.y) / float(pageSize);
            g.uvMax = glm::vec2(page.x + w, page.y + h) / float(pageSize);
            // The offset below points from the pen on the baseline to the bitmap's top left, y up:
            // an ascent of 20 with ink from row 6 gives 14.
            g.size = {w, h};
            // The surface starts at the pen (or at minx when the glyph reaches left of it), its
            // top on the ascent line.
            g.offset = {std::min(0, minx) + x0, m_ascent - y0};
            page.x += w + 1;
            page.rowHeight = std::max(page.rowHeight, h);
        }
        SDL_UnlockSurface(s);
    }
    if (s) SDL_FreeSurface(s);
    return m_glyphs.emplace(c, g).first->second;
}

int Face::kerning(char32_t left, char32_t right) const {
    return TTF_GetFontKerningSizeGlyphs32(m_font, static_cast<Uint32>(left), static_cast<Uint32>(right));
}

Fonts::Fonts(std::string defaultFile, std::filesystem::path levelFolder)
    : m_default(std::move(defaultFile)), m_folder(std::move(levelFolder)) {}
Fonts::~Fonts() = default;

Face& Fonts::face(const std::string& file, int pixelSize) {
    // Clamped before the key is built, so sizes outside the range share one cached face.
    pixelSize = std::clamp(pixelSize, 4, 256);
    std::string chosen = file.empty() || m_broken.count(file) ? m_default : (m_folder / file).string();
    auto key = std::make_pair(chosen, pixelSize);
    auto it = m_faces.find(key);
    if (it != m_faces.end()) return *it->second;
    TTF_Font* font = TTF_OpenFont(chosen.c_str(), pixelSize);
    if (!font) {
        // With the default font itself there is nothing left to fall back on.
        if (chosen == m_default)
            throw std::runtime_error("cannot open the font " + chosen + ": " + TTF_GetError());
        engine::log().error("cannot open the font " + chosen + ": " + TTF_GetError() +
                            "; using the default font");
        // Remembered so that later requests go straight to the default font, without opening the
        // file or logging again.
        m_broken[file] = true;
        return face(m_default, pixelSize);
    }
    // Set before any glyph is rendered, since cached glyphs would keep the old hinting.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return *m_faces.emplace(key, std::make_unique<Face>(font, pixelSize)).first->second;
}

// Positions are relative to the box's top left corner with y up, so lines run into negative y.
TextLayout Fonts::layout(Face& face, std::string_view text, float width, float height,
                         engine::ui::TextAnchor alignment, bool wrap, float lineSpacing) {
    const std::u32string chars = decodeUtf8(text);
    struct Line {
        std::size_t begin, end; // characters
        float width;
    };
    auto advanceOf = [&](std::size_t i) {
        float a = static_cast<float>(face.glyph(chars[i]).advance);
        if (i + 1 < chars.size()) a += static_cast<float>(face.kerning(chars[i], chars[i + 1]));
        return a;
    };
    auto measure = [&](std::size_t b, std::size_t e) {
        float w = 0;
        for (std::size_t i = b; i < e; ++i)
            w += static_cast<float>(face.glyph(chars[i]).advance) +
                 (i + 1 < e ? static_cast<float>(face.kerning(chars[i], chars[i + 1])) : 0);
        return w;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // Runs one past the end to close the last paragraph. Empty text therefore still gives one
    // empty line, which keeps `lines.size() - 1` below from wrapping around, and a trailing
    // newline gives an empty last line for the caret.
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i < chars.size() && chars[i] != U'\n') continue;
        // A paragraph [start, i): greedy breaking between words.
        std::size_t lineStart = start;
        if (wrap) {
            std::size_t lastBreak = std::u32string::npos;
            float w = 0;
            for (std::size_t k = start; k < i; ++k) {
                if (chars[k] == U' ') lastBreak = k;
                w += advanceOf(k);
                // Half a unit of slack absorbs rounding. A word with no space before it on the
                // line is not split and runs over the width. With characters 10 wide, "aa bb" in
                // 35 reaches 40 at the first b, so the line ends at the space with width 20.
                if (w > width + 0.5f && lastBreak != std::u32string::npos && lastBreak > lineStart) {
                    lines.push_back({lineStart, lastBreak, measure(lineStart, lastBreak)});
                    // The space at the break belongs to neither line.
                    lineStart = lastBreak + 1;
                    lastBreak = std::u32string::npos;
                    // Characters already passed since the break now start the new line, so their
                    // width is counted again.
                    w = measure(lineStart, k + 1);
                }
            }
        }
        lines.push_back({lineStart, i, measure(lineStart, i)});
        start = i + 1;
    }

    TextLayout out;
    out.lineHeight = static_cast<float>(face.lineHeight()) * (lineSpacing > 0 ? lineSpacing : 1);
    out.caretHeight = static_cast<float>(face.lineHeight());
    // Line spacing applies between lines only: three lines of height 20 at spacing 1.5 take 2 * 30
    // + 20 = 80.
    const float total =
        out.lineHeight * static_cast<float>(lines.size() - 1) + static_cast<float>(face.lineHeight());
    // Anchors are numbered row by row, three to a row: 5 gives row 1 and column 2, the middle
    // right.
    const int row = static_cast<int>(alignment) / 3, column = static_cast<int>(alignment) % 3;
    // Text of 80 in a box of 100 starts at -10 when centred and at -20 at the bottom. Text taller
    // than the box gives a positive top and sticks out above.
    float top = row == 0 ? 0 : row == 1 ? -(height - total) * 0.5f : -(height - total);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = column == 0 ? 0 : column == 1 ? (width - line.width) * 0.5f : width - line.width;
        const float baseline =
            top - static_cast<float>(face.ascent()) - out.lineHeight * static_cast<float>(l);
        // Advances and kerning are whole numbers, so rounding the line's start keeps all its
        // glyphs on whole units.
        x = std::floor(x);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = face.glyph(chars[i]);
            if (g.size.x > 0)
                out.glyphs.push_back({&g,
                                      {x + static_cast<float>(g.offset.x),
                                       std::floor(baseline) + static_cast<float>(g.offset.y)}});
            x += static_cast<float>(g.advance);
            if (i + 1 < line.end) x += static_cast<float>(face.kerning(chars[i], chars[i + 1]));
        }
        // Overwritten for each line, so the caret ends up after the last character of the last
        // line, on its baseline.
        out.caret = {x, std::floor(baseline)};
    }
    return out;
}

} // namespace frontend
