#include "engine/AssetTypes.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, AssetReader, std::less<>>& readers() {
    static std::map<std::string, AssetReader, std::less<>> map;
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
