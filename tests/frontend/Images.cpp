/*
 * Turns two image files into surfaces of one pixel format and compares them pixel by pixel,
 * building a difference picture along the way. The verdict is a string: empty for a match,
 * otherwise the reason, so a caller can test it and print it. The update switch is looked at
 * before anything is loaded, and files are written only by it or by a failed comparison.
 */
#include "Images.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace frontend_test {

namespace {
using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Null when the file cannot be read. Converting to one format gives four bytes a pixel whatever
// the PNG held, which pixel() relies on.
Surface load(const std::filesystem::path& file) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return {nullptr, SDL_FreeSurface};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    return {rgba, SDL_FreeSurface};
}

// Rows are `pitch` bytes apart, which may be more than four times the width.
const unsigned char* pixel(const SDL_Surface& s, int x, int y) {
    return static_cast<const unsigned char*>(s.pixels) + y * s.pitch + x * 4;
}
} // namespace

std::string compareWithStored(const std::filesystem::path& actual, const std::filesystem::path& stored,
                              Tolerance t) {
    if (const char* update = std::getenv("TRAINER_UPDATE_SCREENSHOTS"); update && *update == '1') {
        std::filesystem::copy_file(actual, stored, std::filesystem::copy_options::overwrite_existing);
        return "";
    }
    Surface a = load(actual), b = load(stored);
    if (!a) return "cannot read " + actual.string();
    if (!b) return "cannot read " + stored.string() + " (TRAINER_UPDATE_SCREENSHOTS=1 makes it)";
    if (a->w != b->w || a->h != b->h) return "the sizes differ";
    Surface diff(SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_ABGR8888),
                 SDL_FreeSurface);
    long off = 0;
    int worst = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const unsigned char *p = pixel(*a, x, y), *q = pixel(*b, x, y);
            int d = 0;
            // The largest of the three colour differences counts, and alpha is ignored: 3, 9 and 0
            // give 9, which is over the default tolerance of 8.
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(q[c])));
            worst = std::max(worst, d);
            auto* out = static_cast<unsigned char*>(diff->pixels) + y * diff->pitch + x * 4;
            const bool bad = d > t.tolerance;
            off += bad;
            // Pixels that are off turn pure red; the rest keep a quarter of their brightness, 200
            // becoming 50, so the red stands out.
            out[0] = bad ? 255 : static_cast<unsigned char>(p[0] / 4);
            out[1] = bad ? 0 : static_cast<unsigned char>(p[1] / 4);
            out[2] = bad ? 0 : static_cast<unsigned char>(p[2] / 4);
            out[3] = 255;
        }
    const double fraction = static_cast<double>(off) / (static_cast<double>(a->w) * a->h);
    // At 960 by 540 the default allowance is 1036.8 pixels, so 1036 pass and 1037 fail.
    if (fraction <= t.maxOffPixels) return "";
    const std::filesystem::path keep = std::filesystem::path(TRAINER_BINARY_DIR) / stored.filename();
    std::filesystem::copy_file(actual, keep, std::filesystem::copy_options::overwrite_existing);
    const std::string diffFile =
        (std::filesystem::path(TRAINER_BINARY_DIR) / ("diff-" + stored.filename().string())).string();
    IMG_SavePNG(diff.get(), diffFile.c_str());
    std::ostringstream why;
    why << off << " pixels (" << fraction * 100 << "%) differ by more than " << t.tolerance
        << " (the largest difference is " << worst << "); new image: " << keep.string()
        << ", differences: " << diffFile;
    return why.str();
}

} // namespace frontend_test
