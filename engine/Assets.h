#pragma once
// Shared assets that authored content refers to by id. Assets are immutable after loading
// except where a type says otherwise (materials are shared and may change at run time, see
// engine/Material.h). Each type reads its authored form in its static `read`; AssetTypes
// lists the types a level file may declare.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class FieldSource;
struct FieldErrors;

struct Asset {
    std::string id;
    virtual ~Asset() = default;
};

// A recorded sound: its length drives the playing state of audio sources; the file is
// optional (headless runs need only the length, and a clip without one is silent in the window).
// Authored form: {clip: ID, length: SECONDS, file: PATH, subtitle: TEXT, kind: speech}; the
// length is required. `file` is Ogg Vorbis or WAV. `subtitle` is what a spoken line says (the
// window shows it while the clip plays). `kind` picks the volume setting the clip plays at:
// "speech", "music" or "effect"; a clip with a subtitle is speech unless it says otherwise,
// any other clip an effect.
struct AudioClip : Asset {
    static constexpr const char* assetType = "clip";
    enum class Kind { Effect, Speech, Music };
    float length = 0;
    std::string file; // relative to the level folder
    std::string subtitle;
    Kind kind = Kind::Effect;
    static std::shared_ptr<AudioClip> read(const FieldSource& s, FieldErrors& e);
    static std::string checkFile(AudioClip& clip, const std::filesystem::path& file,
                                 const std::filesystem::path& folder);
};

using ClipRef = std::shared_ptr<const AudioClip>;

// A picture shown on the HUD or the phone (the window front end loads the file).
// Authored form: {picture: ID, file: PATH}.
struct Picture : Asset {
    static constexpr const char* assetType = "picture";
    std::string file; // relative to the level folder; PNG or JPEG
    static std::shared_ptr<Picture> read(const FieldSource& s, FieldErrors& e);
    static std::string checkFile(Picture& picture, const std::filesystem::path& file,
                                 const std::filesystem::path& folder);
};

} // namespace engine
