#pragma once
// Checks of the media files a level names (sounds, pictures, fonts) by their leading bytes,
// so that `play --check` finds a file the window front end could not use. Each returns what
// is wrong, or an empty text; none decodes the whole file.
#include <filesystem>
#include <string>

namespace engine::media {

// Ogg Vorbis or WAV.
std::string checkSound(const std::filesystem::path& file);
// PNG or JPEG; a PNG's size is read into width and height when given.
std::string checkPicture(const std::filesystem::path& file, int* width = nullptr, int* height = nullptr);
// TrueType or OpenType.
std::string checkFont(const std::filesystem::path& file);

} // namespace engine::media
