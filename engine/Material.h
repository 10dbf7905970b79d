#pragma once
// Materials, textures and the sky.
//
// A material is a shared asset: every renderer and field that names it holds the same object,
// so a change made at run time (a swapped texture, the sky's rotation) shows wherever it is
// used and outlives the code that made it. Its properties are named ("_MainTex", "_Color",
// "_Rotation", ...): floats, colours (RGBA) and textures, each kind with its own names. Reading
// a property that was never set gives 0, transparent black or no texture.
//
// Authored form (a level file's asset of type "material"):
//   floats:   [{name: _Rotation, value: 0}]
//   colors:   [{name: _Color, value: [1, 1, 1, 1]}]
//   textures: [{name: _MainTex, value: <texture id>}]
//   color: [1, 1, 1, 1]     # shorthand for the colour _Color
//   texture: <texture id>   # shorthand for the texture _MainTex
//
// The sky material is the world's (World::skyMaterial); a Skybox behaviour in a scene sets it.
#include "engine/Assets.h"
#include "engine/ClassInfo.h"

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FieldSource;
struct FieldErrors;

// A picture: the file it comes from and its size in pixels (0 when unknown).
struct Texture : Asset {
    static constexpr const char* assetType = "texture";
    std::string file;
    int width = 0;
    int height = 0;
    static std::shared_ptr<Texture> read(const FieldSource& s, FieldErrors& e);
    // PNG or JPEG; a PNG's size fills width and height when they are not authored.
    static std::string checkFile(Texture& texture, const std::filesystem::path& file,
                                 const std::filesystem::path& folder);
};
using TextureRef = std::shared_ptr<const Texture>;

class Material : public Asset {
public:
    static constexpr const char* assetType = "material";
    static constexpr const char* mainTextureName = "_MainTex";
    static constexpr const char* colorName = "_Color";

    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    bool hasFloat(std::string_view name) const { return m_floats.find(name) != m_floats.end(); }
    glm::vec4 getColor(std::string_view name) const;
    bool hasColor(std::string_view name) const { return m_colors.find(name) != m_colors.end(); }
    void setColor(std::string_view name, const glm::vec4& value);
    TextureRef getTexture(std::string_view name) const;
    void setTexture(std::string_view name, TextureRef texture);

    TextureRef mainTexture() const { return getTexture(mainTextureName); }
    void setMainTexture(TextureRef texture) { setTexture(mainTextureName, std::move(texture)); }
    glm::vec4 color() const { return getColor(colorName); }
    void setColor(const glm::vec4& value) { setColor(colorName, value); }

    static std::shared_ptr<Material> read(const FieldSource& s, FieldErrors& e);

private:
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, glm::vec4, std::less<>> m_colors;
    std::map<std::string, TextureRef, std::less<>> m_textures;
};
using MaterialRef = std::shared_ptr<Material>;

// Makes `material` the world's sky material while it is enabled (the last one enabled wins).
class Skybox : public Behaviour {
    ENGINE_BEHAVIOUR(Skybox)
public:
    MaterialRef material;
    static void describe(ClassBuilder<Skybox>& c) { ENGINE_FIELDS(c, material); }
    void onEnable() override;
};

} // namespace engine
