#pragma once
// Kinds of assets that authored content can declare, by type name ("material", "animator",
// ...), each with the reader that builds one from its authored description. The level loader
// looks a declared asset's type up here, gives the new asset its id and shares it with every
// field that names that id.
//
// A reader reports problems into the FieldErrors (FieldErrors::add(source, message)) and returns null
// when the asset cannot be built.
#include "engine/Assets.h"
#include "engine/Fields.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using AssetReader = std::function<std::shared_ptr<Asset>(const FieldSource&, FieldErrors&)>;

// Checks (and may read) the file an asset names once the level loader has found it in the
// level folder: gets the asset, the file and the level folder (nothing outside it may be read),
// and returns what is wrong with the file, or an empty text. Types whose files the window
// front end reads use one, so that a broken file is an error of the level, found by
// `play --check`, rather than a failure at run time.
using AssetFileCheck = std::function<std::string(Asset&, const std::filesystem::path& file,
                                                 const std::filesystem::path& folder)>;

class AssetTypes {
public:
    static void add(std::string type, AssetReader reader, AssetFileCheck fileCheck = {});
    static const AssetReader* find(std::string_view type);
    // The check of the files of that type; null when it has none.
    static const AssetFileCheck* fileCheck(std::string_view type);
    static std::vector<std::string> names();
};

struct AssetTypeRegistrar {
    AssetTypeRegistrar(std::string type, AssetReader reader, AssetFileCheck fileCheck = {}) {
        AssetTypes::add(std::move(type), std::move(reader), std::move(fileCheck));
    }
};

// Registers T (an Asset with `assetType` and a static `read(const FieldSource&, FieldErrors&)`),
// for types outside the engine; the engine's own are listed in AssetTypes.cpp.
#define ENGINE_REGISTER_ASSET(T)                                                                             \
    [[maybe_unused]] static const ::engine::AssetTypeRegistrar T##_asset_registrar_{                         \
        T::assetType, [](const ::engine::FieldSource& s, ::engine::FieldErrors& e) {                         \
            return std::shared_ptr<::engine::Asset>(T::read(s, e));                                          \
        }};

namespace detail {
// Reads the required, non-negative member "length" (seconds) of a timed asset; `what` names
// the asset in the message when it is missing ("a clip").
bool readLength(const FieldSource& s, float& out, const char* what, FieldErrors& e);

// Reads the required member "file" of an asset whose type is useless without one; `what`
// names the asset and its files in the message ("a mesh ... (glTF 2.0, .gltf or .glb)").
bool readRequiredFile(const FieldSource& s, std::string& out, const char* what, FieldErrors& e);

// Reads the member `key` of a map into `out` when present; false after reporting a bad value.
template <class M> bool readMember(const FieldSource& s, std::string_view key, M& out, FieldErrors& e) {
    auto m = s.member(key);
    if (!m || m->kind() == FieldSource::Kind::Null) return true;
    return FieldTraits<M>::read(out, *m, e);
}
} // namespace detail

} // namespace engine
