#pragma once
// Shared assets that authored content refers to by id. Assets are immutable after loading
// except where a type says otherwise (materials are shared and may change at run time).
// Which fields a level file may set on each type is listed in AssetInfo.cpp; textures and
// materials are in Material.h, animator controllers in Animator.h.
#include <memory>
#include <string>

namespace engine {

struct Asset {
    std::string id;
    virtual ~Asset() = default;
};

// A recorded sound: its length drives the playing state of audio sources; the file is
// optional (headless runs need only the length).
struct AudioClip : Asset {
    static constexpr const char* assetType = "clip";
    float length = 0;
    std::string file;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// A picture shown on the HUD or the phone (the window front end loads the file).
struct Picture : Asset {
    static constexpr const char* assetType = "picture";
    std::string file;
};

} // namespace engine
