/*
 * Recognises sounds, pictures and fonts by signature: each check loads a few leading bytes through
 * head and compares them at fixed or scanned offsets. A file that cannot be opened yields no
 * bytes, matches nothing and gets the same message as one of the wrong kind.
 */
#include "engine/MediaFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine::media {

namespace {
std::vector<unsigned char> head(const std::filesystem::path& file, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    // Reading past the end puts the stream in a failed state, so the buffer is cut to the bytes
    // that arrived and at can reject signatures beyond them.
    bytes.resize(in ? n : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

bool at(const std::vector<unsigned char>& bytes, std::size_t offset, const char* text) {
    const std::size_t n = std::strlen(text);
    return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, text, n) == 0;
}

std::uint32_t bigEndian32(const std::vector<unsigned char>& b, std::size_t offset) {
    // Most significant byte first: 00 00 02 80 gives 640.
    return (std::uint32_t(b[offset]) << 24) | (std::uint32_t(b[offset + 1]) << 16) |
           (std::uint32_t(b[offset + 2]) << 8) | std::uint32_t(b[offset + 3]);
}
} // namespace

std::string checkSound(const std::filesystem::path& file) {
    auto b = head(file, 64);
    // An Ogg stream's first page carries the codec's identification header.
    if (at(b, 0, "OggS")) {
        // The fixed part of an Ogg page header is 27 bytes and a segment table of varying length
        // follows, so the packet is searched for. With one table entry it starts at 28.
        for (std::size_t i = 27; i + 7 <= b.size(); ++i)
            if (b[i] == 1 && at(b, i + 1, "vorbis")) return "";
        return "an Ogg file that is not Vorbis (clips are Ogg Vorbis or WAV)";
    }
    if (at(b, 0, "RIFF") && at(b, 8, "WAVE")) return "";
    return "not a sound file the game can play (clips are Ogg Vorbis or WAV)";
}

std::string checkPicture(const std::filesystem::path& file, int* width, int* height) {
    auto b = head(file, 24);
    if (at(b, 0, "\x89PNG\r\n\x1a\n")) {
        if (!at(b, 12, "IHDR")) return "a broken PNG file (no image header)";
        if (width && *width == 0) *width = static_cast<int>(bigEndian32(b, 16));
        if (height && *height == 0) *height = static_cast<int>(bigEndian32(b, 20));
        return "";
    }
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "";
    return "not a picture the game can show (pictures are PNG or JPEG files)";
}

std::string checkFont(const std::filesystem::path& file) {
    auto b = head(file, 4);
    // Needs memcmp because the signature begins with a zero byte: at measures text with strlen,
    // would get 0 and match any file.
    static const char trueType[] = {0, 1, 0, 0};
    if (b.size() == 4 &&
        (std::memcmp(b.data(), trueType, 4) == 0 || at(b, 0, "OTTO") || at(b, 0, "true") || at(b, 0, "ttcf")))
        return "";
    return "not a font file (fonts are TrueType or OpenType files)";
}

} // namespace engine::media
