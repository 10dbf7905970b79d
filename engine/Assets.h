#pragma once
// Shared assets that authored content refers to by id. Assets are immutable after loading
// except where a type says otherwise (materials are shared and may change at run time, see
// engine/Material.h). Each type reads its authored form in its static `read`; AssetTypes
// lists the types a level file may declare.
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
// optional (headless runs need only the length).
// Authored form: {clip: ID, length: SECONDS, file: PATH}; the length is required.
struct AudioClip : Asset {
    static constexpr const char* assetType = "clip";
    float length = 0;
    std::string file; // relative to the level folder
    static std::shared_ptr<AudioClip> read(const FieldSource& s, FieldErrors& e);
};

using ClipRef = std::shared_ptr<const AudioClip>;

// A picture shown on the HUD or the phone (the window front end loads the file).
// Authored form: {picture: ID, file: PATH}.
struct Picture : Asset {
    static constexpr const char* assetType = "picture";
    std::string file; // relative to the level folder
    static std::shared_ptr<Picture> read(const FieldSource& s, FieldErrors& e);
};

} // namespace engine
