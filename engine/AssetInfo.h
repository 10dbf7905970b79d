#pragma once
// The asset types a level may declare, each with the fields an author sets, listed once per
// type (AssetInfo.cpp) the way behaviours list theirs. The level loader creates assets by type
// name and reads their fields through the same field traits as behaviour fields.
#include "engine/Assets.h"
#include "engine/Fields.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetField {
    Optional,
    Required,
    // A file path relative to the level folder: the loader checks that the file exists and
    // stores the path joined onto the folder.
    File,
};

struct AssetFieldInfo {
    std::string name;
    AssetField kind = AssetField::Optional;
    std::function<bool(Asset&, const FieldSource&, FieldErrors&)> read;
    std::function<std::string(const Asset&)> show;
    std::function<std::string*(Asset&)> path; // File fields only
};

struct AssetInfo {
    std::string type;
    std::function<std::shared_ptr<Asset>()> create;
    std::vector<AssetFieldInfo> fields;
    // Types whose authored form is not one value per field (a material's property lists, an
    // animator's states) read the whole description at once instead; `keys` are the keys that
    // description may have.
    std::function<bool(Asset&, const FieldSource&, FieldErrors&)> readWhole;
    std::vector<std::string> keys;
    // Problems across the fields of one asset once they are read (for example a negative
    // length); empty when fine.
    std::function<std::vector<std::string>(const Asset&)> check;

    const AssetFieldInfo* field(std::string_view name) const;
};

template <class A, class M> AssetFieldInfo assetField(std::string name, M A::*member, AssetField kind = AssetField::Optional) {
    AssetFieldInfo f;
    f.name = std::move(name);
    f.kind = kind;
    f.read = [member](Asset& a, const FieldSource& s, FieldErrors& e) {
        return FieldTraits<M>::read(static_cast<A&>(a).*member, s, e);
    };
    f.show = [member](const Asset& a) { return FieldTraits<M>::show(static_cast<const A&>(a).*member); };
    if constexpr (std::is_same_v<M, std::string>)
        if (kind == AssetField::File) f.path = [member](Asset& a) { return &(static_cast<A&>(a).*member); };
    return f;
}

// The asset type of that name ("clip", "picture", "texture", "material", "animator", ...), or null.
const AssetInfo* findAssetType(std::string_view type);
const std::vector<AssetInfo>& assetTypes();
// Adds (or replaces) an asset type; registrars call it from static initialisers.
void addAssetType(AssetInfo info);

// Builds an asset of `type` from a whole authored description (tests, tools); null when the
// type is unknown or the description has errors.
std::shared_ptr<Asset> readAsset(std::string_view type, const FieldSource& source, FieldErrors& errors);

struct AssetTypeRegistrar {
    explicit AssetTypeRegistrar(AssetInfo info) { addAssetType(std::move(info)); }
};

// Registers T (an Asset with `assetType` and `static std::shared_ptr<T> read(const FieldSource&,
// FieldErrors&)`), read as a whole; the remaining arguments are the keys its description may have.
#define ENGINE_REGISTER_ASSET(T, ...)                                                                    \
    [[maybe_unused]] static const ::engine::AssetTypeRegistrar T##_asset_registrar_{                     \
        ::engine::wholeAssetType<T>(std::vector<std::string>{__VA_ARGS__})};

template <class A> AssetInfo wholeAssetType(std::vector<std::string> keys) {
    AssetInfo info;
    info.type = A::assetType;
    info.create = [] { return std::make_shared<A>(); };
    info.keys = std::move(keys);
    info.readWhole = [](Asset& into, const FieldSource& s, FieldErrors& e) {
        auto made = A::read(s, e);
        if (!made) return false;
        std::string id = into.id;
        static_cast<A&>(into) = *made; // fill the asset others already refer to
        into.id = id;
        return true;
    };
    return info;
}

namespace detail {
// Reads the member `key` of a map into `out` when present; false after reporting a bad value.
template <class M> bool readMember(const FieldSource& s, std::string_view key, M& out, FieldErrors& e) {
    auto m = s.member(key);
    if (!m || m->kind() == FieldSource::Kind::Null) return true;
    return FieldTraits<M>::read(out, *m, e);
}
} // namespace detail

} // namespace engine
