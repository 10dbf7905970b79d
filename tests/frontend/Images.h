#pragma once
// Comparing screenshots with stored PNGs. Two images match when they have the same size and
// no more than `maxOffPixels` of their pixels (a fraction) differ by more than `tolerance`
// (0-255) in any channel: the software renderer is deterministic to within a few steps of
// antialiasing at glyph and polygon edges, which is what the allowance absorbs.
//
// TRAINER_UPDATE_SCREENSHOTS=1 in the environment writes the new image over the stored one
// instead (then look at it before committing). A failing comparison writes the new image and
// a difference image beside the test binary.
#include <filesystem>
#include <string>

namespace frontend_test {

struct Tolerance {
    int tolerance = 8;
    double maxOffPixels = 0.002;
};

// Empty when `actual` matches `stored`; otherwise what differs.
std::string compareWithStored(const std::filesystem::path& actual, const std::filesystem::path& stored,
                              Tolerance t = {});

} // namespace frontend_test
