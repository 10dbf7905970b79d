#pragma once
// Level files. A level is a folder: `level.yaml` names the first scene, maps each scene name
// to its file and lists assets and content templates; each scene file lists its objects as a
// tree, with their components' authored fields by name (levels/README.md has the format).
//
// Loading reads and checks everything up front and collects every error it finds, each as
// "file:line:col: object path: field: message"; it never throws and never builds objects.
// Warnings, in the same form, are about names a run resolves at run time (FieldOptions in
// engine/ClassInfo.h): a name that should name a listed object and names none, a name that
// several objects of a scene bear where objects are looked up by name. They do not stop a
// level from loading; a level with errors lists them among its errors.
// Installing a loaded level registers its scenes and content templates with a world: a scene
// is built from the files read at load time each time it loads, inside the world's
// Construction, so its hooks run only once the whole scene exists.
#include "engine/Assets.h"
#include "engine/Fields.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace engine {

class Object;
class World;

using ContentErrors = std::vector<ContentError>;

class Level {
public:
    static constexpr const char* levelFile = "level.yaml";

    // Reads and checks the level in `folder`. File names in messages start with `folder` as
    // given.
    static tl::expected<Level, ContentErrors> load(const std::filesystem::path& folder);
    // A level of one scene ("scene") read from the text of a scene file, as if it were a file
    // named `fileName`: its assets are its own, scene names are not checked, and file paths
    // in assets are taken as they are.
    static tl::expected<Level, ContentErrors> fromSceneText(std::string text, const std::string& fileName);

    // The folder the level was read from; files named in assets are relative to it.
    const std::filesystem::path& folder() const;
    const std::string& firstScene() const;
    // Scene names in the level file's order.
    const std::vector<std::string>& scenes() const;
    std::shared_ptr<const Asset> asset(std::string_view id) const;
    std::size_t assetCount() const;
    // Problems that do not stop the level from loading or running, in file order (see above).
    const ContentErrors& warnings() const;
    // Paths of the content templates ("help topics/Door"), sorted.
    std::vector<std::string> contentPaths() const;

    // Registers every scene with `world` (World::addScene) and every content template
    // (World::content()). The level's data stays alive as long as the world holds them.
    void install(World& world) const;

    // Builds the objects of scene `scene` into `world` as authored but with every top-level
    // object inactive, so that no hook runs: for tools that read a level's content through its
    // objects and field tables (play --graph, --start-at). Returns the top-level objects, in
    // file order; none for a scene the level does not have.
    std::vector<Object*> buildInactive(World& world, std::string_view scene) const;

    struct Data;

private:
    explicit Level(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    std::shared_ptr<const Data> m_data;
};

} // namespace engine
