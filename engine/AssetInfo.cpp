/*
 * Keeps one program-wide list of asset type descriptions, seeded with the built-in types on first
 * use and extended or overridden through addAssetType. Lookups scan the list by type name.
 * readAsset creates an empty asset from the entry it finds, then fills it through the entry's
 * readWhole if set, otherwise field by field.
 */
#include "engine/AssetInfo.h"

#include "engine/Material.h"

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
    types.push_back(assetType<Texture>({assetField("file", &Texture::file, AssetField::File),
                                        assetField("width", &Texture::width), assetField("height", &Texture::height)}));
    return types;
}
} // namespace

const AssetFieldInfo* AssetInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

std::vector<AssetInfo>& registry() {
    // Built on the first call, so a registrar running in another file's static initialiser finds
    // the built-in types in place whatever the initialisation order.
    static std::vector<AssetInfo> types = makeTypes();
    return types;
}

const std::vector<AssetInfo>& assetTypes() { return registry(); }

void addAssetType(AssetInfo info) {
    auto& types = registry();
    for (auto& t : types)
        if (t.type == info.type) {
            // Overwriting in place keeps each type name unique in the list and the entry at its
            // position.
            t = std::move(info);
            return;
        }
    // Growing the vector may move its entries, which invalidates pointers returned earlier by
    // findAssetType.
    types.push_back(std::move(info));
}

std::shared_ptr<Asset> readAsset(std::string_view type, const FieldSource& source, FieldErrors& errors) {
    const AssetInfo* info = findAssetType(type);
    if (!info) return nullptr;
    auto asset = info->create();
    bool ok = true;
    if (info->readWhole) {
        ok = info->readWhole(*asset, source, errors);
    } else {
        // Each read stands before `&& ok`, so one bad field does not keep the later ones from
        // being read and reporting their own errors. A field the source lacks keeps its default.
        for (auto& f : info->fields)
            if (auto m = source.member(f.name)) ok = f.read(*asset, *m, errors) && ok;
    }
    // The caller's error list counts as a whole: if it already held an entry on the way in, the
    // result is null even when this asset read well.
    return ok && errors.empty() ? asset : nullptr;
}

const AssetInfo* findAssetType(std::string_view type) {
    for (auto& t : assetTypes())
        if (t.type == type) return &t;
    return nullptr;
}

} // namespace engine
