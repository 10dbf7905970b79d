#include "engine/AssetTypes.h"

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Material.h"

#include <map>

namespace engine {

namespace {
template <class T> void addType(std::map<std::string, AssetReader, std::less<>>& map) {
    map[T::assetType] = [](const FieldSource& s, FieldErrors& e) { return std::shared_ptr<Asset>(T::read(s, e)); };
}

// The engine's own types are listed here rather than registered from their files: a static
// library leaves out the files nothing refers to, and a level may declare a type that no
// code of the program names.
std::map<std::string, AssetReader, std::less<>>& readers() {
    static std::map<std::string, AssetReader, std::less<>> map = [] {
        std::map<std::string, AssetReader, std::less<>> m;
        addType<AudioClip>(m);
        addType<Picture>(m);
        addType<Texture>(m);
        addType<Material>(m);
        addType<AnimatorController>(m);
        addType<AnimationClip>(m);
        return m;
    }();
    return map;
}
} // namespace

void AssetTypes::add(std::string type, AssetReader reader) { readers()[std::move(type)] = std::move(reader); }

const AssetReader* AssetTypes::find(std::string_view type) {
    auto it = readers().find(type);
    return it == readers().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetTypes::names() {
    std::vector<std::string> out;
    for (auto& [n, r] : readers()) out.push_back(n);
    return out;
}

} // namespace engine
