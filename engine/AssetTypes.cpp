#include "engine/AssetTypes.h"

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/Shape.h"
#include "engine/ui/Graphic.h"

#include <map>

namespace engine {

namespace {
struct Entry {
    AssetReader reader;
    AssetFileCheck fileCheck;
};
using Map = std::map<std::string, Entry, std::less<>>;

template <class T> void addType(Map& map) {
    Entry entry;
    entry.reader = [](const FieldSource& s, FieldErrors& e) { return std::shared_ptr<Asset>(T::read(s, e)); };
    if constexpr (requires(T & t, const std::filesystem::path& p) { T::checkFile(t, p, p); })
        entry.fileCheck = [](Asset& a, const std::filesystem::path& file,
                             const std::filesystem::path& folder) {
            return T::checkFile(static_cast<T&>(a), file, folder);
        };
    map[T::assetType] = std::move(entry);
}

// The engine's own types are listed here rather than registered from their files: a static
// library leaves out the files nothing refers to, and a level may declare a type that no
// code of the program names.
Map& readers() {
    static Map map = [] {
        Map m;
        addType<AudioClip>(m);
        addType<Picture>(m);
        addType<Texture>(m);
        addType<Material>(m);
        addType<AnimatorController>(m);
        addType<AnimationClip>(m);
        addType<Mesh>(m);
        addType<ui::Font>(m);
        return m;
    }();
    return map;
}
} // namespace

void AssetTypes::add(std::string type, AssetReader reader, AssetFileCheck fileCheck) {
    readers()[std::move(type)] = {std::move(reader), std::move(fileCheck)};
}

const AssetReader* AssetTypes::find(std::string_view type) {
    auto it = readers().find(type);
    return it == readers().end() ? nullptr : &it->second.reader;
}

const AssetFileCheck* AssetTypes::fileCheck(std::string_view type) {
    auto it = readers().find(type);
    return it == readers().end() || !it->second.fileCheck ? nullptr : &it->second.fileCheck;
}

std::vector<std::string> AssetTypes::names() {
    std::vector<std::string> out;
    for (auto& [n, r] : readers()) out.push_back(n);
    return out;
}

} // namespace engine
