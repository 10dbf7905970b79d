#pragma once
// Shared assets that authored content refers to by id. Assets are immutable after loading
// except where a type says otherwise (materials are shared and may change at run time).
// Which fields a level file may set on each type is listed in AssetInfo.cpp.
#include <glm/vec4.hpp>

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

// An image that materials draw with.
struct Texture : Asset {
    static constexpr const char* assetType = "texture";
    std::string file;
};

// How a surface is drawn; shared by every object that uses it.
struct Material : Asset {
    static constexpr const char* assetType = "material";
    glm::vec4 color{1, 1, 1, 1};
    std::shared_ptr<const Texture> texture;
};

} // namespace engine
