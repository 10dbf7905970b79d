#include "engine/AssetInfo.h"

namespace engine {

namespace {
template <class A> AssetInfo assetType(std::vector<AssetFieldInfo> fields) {
    AssetInfo info;
    info.type = A::assetType;
    info.create = [] { return std::make_shared<A>(); };
    info.fields = std::move(fields);
    return info;
}

std::vector<AssetInfo> makeTypes() {
    std::vector<AssetInfo> types;
    types.push_back(assetType<AudioClip>({assetField("length", &AudioClip::length, AssetField::Required),
                                          assetField("file", &AudioClip::file, AssetField::File)}));
    types.back().check = [](const Asset& a) {
        std::vector<std::string> problems;
        if (static_cast<const AudioClip&>(a).length < 0) problems.push_back("length must not be negative");
        return problems;
    };
    types.push_back(assetType<Picture>({assetField("file", &Picture::file, AssetField::File)}));
    types.push_back(assetType<Texture>({assetField("file", &Texture::file, AssetField::File)}));
    types.push_back(assetType<Material>(
        {assetField("color", &Material::color), assetField("texture", &Material::texture)}));
    return types;
}
} // namespace

const AssetFieldInfo* AssetInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const std::vector<AssetInfo>& assetTypes() {
    static const std::vector<AssetInfo> types = makeTypes();
    return types;
}

const AssetInfo* findAssetType(std::string_view type) {
    for (auto& t : assetTypes())
        if (t.type == type) return &t;
    return nullptr;
}

} // namespace engine
