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

// The asset type of that name ("clip", "picture", "texture", "material"), or null.
const AssetInfo* findAssetType(std::string_view type);
const std::vector<AssetInfo>& assetTypes();

} // namespace engine
