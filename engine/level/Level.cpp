#include "engine/level/Level.h"

#include "engine/AssetInfo.h"
#include "engine/World.h"
#include "engine/level/SceneReader.h"
#include "engine/level/Yaml.h"

#include <algorithm>
#include <map>
#include <optional>

namespace engine {

using level::AssetTable;
using level::Document;
using level::LevelContext;
using level::Mode;
using level::SceneReader;
using level::YamlSource;

struct Level::Data {
    struct Scene {
        std::string name;
        std::shared_ptr<Document> doc; // null when the file could not be read
        YAML::Node objects;
    };
    struct Template {
        std::string path;
        std::shared_ptr<Document> doc;
        YAML::Node object;
    };

    std::filesystem::path folder; // empty for a level read from text
    bool checkSceneNames = true;
    std::string firstScene;
    std::vector<std::string> sceneNames;
    std::vector<Scene> scenes;
    std::vector<Template> content;
    AssetTable assets;

    LevelContext context() const { return {&assets, checkSceneNames ? &sceneNames : nullptr}; }
};

namespace {

// Reads a level: the level file, then every file it names, then the checks across files.
class LevelReader {
public:
    explicit LevelReader(Level::Data& data) : m_data(data) {}

    ContentErrors errors;

    void readLevelFile(const std::filesystem::path& folder, const std::string& shownFolder);
    // A scene file's top level: its objects and its assets.
    void readSceneFile(const std::shared_ptr<Document>& doc, Level::Data::Scene& scene);
    void createAssets();
    void checkAll();
    void sortErrors();

private:
    struct PendingAsset {
        std::shared_ptr<Document> doc;
        YAML::Node node;
    };
    struct FieldsToRead {
        const AssetInfo* info;
        std::shared_ptr<Asset> asset;
        std::shared_ptr<Document> doc;
        YAML::Node node;
        std::string typeKey;
    };

    std::shared_ptr<Document> readFile(const YamlSource& at, FieldErrors& fe, bool missingIsScene,
                                       const std::string& sceneName);
    bool insideFolder(const std::filesystem::path& rel) const;
    void readAssetFields(const FieldsToRead& entry);
    void noteFile(const std::string& name) {
        if (std::find(m_fileOrder.begin(), m_fileOrder.end(), name) == m_fileOrder.end())
            m_fileOrder.push_back(name);
    }
    void add(FieldErrors& fe) {
        for (auto& e : fe.errors) errors.push_back(std::move(e));
        fe.errors.clear();
    }

    Level::Data& m_data;
    std::string m_shownFolder;
    std::vector<PendingAsset> m_assetLists;
    std::vector<std::string> m_fileOrder;
};

// Values inside assets may refer to other assets, never to objects.
class AssetResolver final : public level::Resolver {
public:
    explicit AssetResolver(const AssetTable& assets) : m_assets(assets) {}
    void object(const YamlSource& at, std::function<void(ObjectId)>, FieldErrors& errors) override {
        errors.add(at, "an asset cannot refer to objects");
    }
    void behaviour(const YamlSource& at, std::string_view, std::function<bool(const Behaviour&)>,
                   std::function<void(BehaviourId)>, FieldErrors& errors) override {
        errors.add(at, "an asset cannot refer to objects");
    }
    std::shared_ptr<const Asset> asset(const YamlSource& at, std::string_view type, FieldErrors& errors) override {
        return level::findAsset(m_assets, at, type, errors);
    }

private:
    const AssetTable& m_assets;
};

bool LevelReader::insideFolder(const std::filesystem::path& rel) const {
    if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return false;
    for (auto& part : rel.lexically_normal())
        if (part == "..") return false;
    return true;
}

std::shared_ptr<Document> LevelReader::readFile(const YamlSource& at, FieldErrors& fe, bool missingIsScene,
                                                const std::string& sceneName) {
    std::string rel;
    if (!FieldTraits<std::string>::read(rel, at, fe)) return nullptr;
    if (!insideFolder(rel)) {
        fe.add(at, "a file of the level must be a relative path inside its folder, not " + detail::quote(rel));
        return nullptr;
    }
    const auto file = m_data.folder / rel;
    const std::string shown = (std::filesystem::path(m_shownFolder) / rel).string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (missingIsScene)
            fe.add(at, "missing scene " + detail::quote(sceneName) + ": there is no file " + shown);
        else
            fe.add(at, "there is no file " + shown);
        return nullptr;
    }
    noteFile(shown);
    return level::readDocument(file, shown, errors);
}

void LevelReader::readLevelFile(const std::filesystem::path& folder, const std::string& shownFolder) {
    m_data.folder = folder;
    m_shownFolder = shownFolder;
    const std::string shown = (std::filesystem::path(shownFolder) / Level::levelFile).string();
    noteFile(shown);
    auto doc = level::readDocument(folder / Level::levelFile, shown, errors);
    if (!doc) return;
    AssetResolver none(m_data.assets);
    FieldErrors fe;
    if (!doc->root.IsMap()) {
        detail::wrongType(YamlSource(*doc, doc->root, none), "a level (a map with firstScene and scenes)", fe);
        add(fe);
        return;
    }
    std::optional<YAML::Node> firstScene, scenes;
    level::forEachKey(*doc, doc->root, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
        fe.field = key;
        if (key == "firstScene")
            firstScene = value;
        else if (key == "scenes")
            scenes = value;
        else if (key == "assets")
            m_assetLists.push_back({doc, value});
        else if (key == "content") {
            if (!value.IsMap() && !value.IsNull()) {
                detail::wrongType(YamlSource(*doc, value, none), "a map of content paths to files or objects", fe);
                return;
            }
            level::forEachKey(*doc, value, fe, [&](const std::string& path, const YAML::Node&, const YAML::Node& v) {
                fe.field = "content." + path;
                if (v.IsMap()) {
                    m_data.content.push_back({path, doc, v});
                    return;
                }
                auto file = readFile(YamlSource(*doc, v, none), fe, false, "");
                if (!file) return;
                FieldErrors inner;
                Level::Data::Scene asScene;
                readSceneFile(file, asScene);
                if (!asScene.objects.IsSequence() || asScene.objects.size() != 1) {
                    inner.add(level::locate(*file, file->root), "a content template holds exactly one object, under objects");
                    add(inner);
                    return;
                }
                m_data.content.push_back({path, file, asScene.objects[0]});
            });
        } else
            fe.add(level::locate(*doc, keyNode), "unknown key (a level has firstScene, scenes, assets, content)");
        add(fe);
    });
    fe.field.clear();

    if (!scenes) {
        fe.add(level::locate(*doc, doc->root), "a level lists its scenes under scenes");
    } else if (!scenes->IsMap()) {
        fe.field = "scenes";
        detail::wrongType(YamlSource(*doc, *scenes, none), "a map of scene names to files", fe);
    } else {
        level::forEachKey(*doc, *scenes, fe, [&](const std::string& name, const YAML::Node&, const YAML::Node& v) {
            fe.field = "scenes." + name;
            m_data.sceneNames.push_back(name);
            m_data.scenes.push_back({name, nullptr, {}});
            auto file = readFile(YamlSource(*doc, v, none), fe, true, name);
            if (file) readSceneFile(file, m_data.scenes.back());
            add(fe);
        });
    }
    fe.field = "firstScene";
    if (!firstScene) {
        fe.field.clear();
        fe.add(level::locate(*doc, doc->root), "a level names its first scene under firstScene");
    } else if (FieldTraits<std::string>::read(m_data.firstScene, YamlSource(*doc, *firstScene, none), fe)) {
        auto& names = m_data.sceneNames;
        if (std::find(names.begin(), names.end(), m_data.firstScene) == names.end())
            fe.add(YamlSource(*doc, *firstScene, none),
                   "missing scene " + detail::quote(m_data.firstScene) + ": it is not among the scenes");
    }
    add(fe);
}

void LevelReader::readSceneFile(const std::shared_ptr<Document>& doc, Level::Data::Scene& scene) {
    scene.doc = doc;
    noteFile(doc->name);
    const YAML::Node& root = doc->root;
    if (!root.IsDefined() || root.IsNull()) return; // an empty scene
    AssetResolver none(m_data.assets);
    FieldErrors fe;
    if (!root.IsMap()) {
        detail::wrongType(YamlSource(*doc, root, none), "a scene (a map with objects and assets)", fe);
        add(fe);
        return;
    }
    level::forEachKey(*doc, root, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
        if (key == "objects")
            scene.objects = value;
        else if (key == "assets")
            m_assetLists.push_back({doc, value});
        else
            fe.add(level::locate(*doc, keyNode), "unknown key " + detail::quote(key) + " (a scene file has objects, assets)");
    });
    add(fe);
}

// Two passes, so that an asset may refer to one declared after it or in another file.
void LevelReader::createAssets() {
    std::vector<FieldsToRead> toRead;
    AssetResolver none(m_data.assets);
    for (auto& list : m_assetLists) {
        const Document& doc = *list.doc;
        FieldErrors fe;
        fe.field = "assets";
        if (list.node.IsNull()) continue;
        if (!list.node.IsSequence()) {
            detail::wrongType(YamlSource(doc, list.node, none), "a list of assets", fe);
            add(fe);
            continue;
        }
        for (const auto& entry : list.node) {
            fe.field = "assets";
            if (!entry.IsMap()) {
                detail::wrongType(YamlSource(doc, entry, none), "an asset (a map such as clip: ID, length: 2)", fe);
                add(fe);
                continue;
            }
            // The first key is the type, its value the id: "texture" may also be a field.
            const auto first = *entry.begin();
            const AssetInfo* info = first.first.IsScalar() ? findAssetType(first.first.Scalar()) : nullptr;
            if (!info) {
                std::string types;
                for (auto& t : assetTypes()) types += (types.empty() ? "" : ", ") + t.type;
                fe.add(level::locate(doc, first.first), "an asset starts with its type and id (" + types + ")");
                add(fe);
                continue;
            }
            const std::string typeKey = first.first.Scalar();
            const YAML::Node idNode = first.second;
            std::string id;
            fe.field = typeKey;
            YamlSource idSource(doc, idNode, none);
            if (!FieldTraits<std::string>::read(id, idSource, fe) || id.empty()) {
                if (fe.empty()) detail::wrongType(idSource, "an asset id", fe);
                add(fe);
                continue;
            }
            auto asset = info->create();
            asset->id = id;
            if (!m_data.assets.try_emplace(id, level::AssetEntry{info->type, asset}).second) {
                fe.add(idSource, "duplicate asset id " + detail::quote(id));
                add(fe);
                continue;
            }
            toRead.push_back({info, asset, list.doc, entry, typeKey});
        }
    }
    for (auto& entry : toRead) readAssetFields(entry);
}

void LevelReader::readAssetFields(const FieldsToRead& entry) {
    const Document& doc = *entry.doc;
    AssetResolver resolver(m_data.assets);
    FieldErrors fe;
    fe.object = entry.info->type + " " + detail::quote(entry.asset->id);
    if (entry.info->readWhole) {
        level::forEachKey(doc, entry.node, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node&) {
            const auto& keys = entry.info->keys;
            if (key == entry.typeKey || std::find(keys.begin(), keys.end(), key) != keys.end()) return;
            std::string known;
            for (auto& k : keys) known += (known.empty() ? "" : ", ") + k;
            fe.field = key;
            fe.add(level::locate(doc, keyNode), "unknown field (a " + entry.info->type + " has " + known + ")");
            fe.field.clear();
        });
        YamlSource src(doc, entry.node, resolver);
        entry.info->readWhole(*entry.asset, src, fe);
        add(fe);
        return;
    }
    std::vector<std::string> seen;
    level::forEachKey(doc, entry.node, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
        if (key == entry.typeKey) return;
        fe.field = key;
        const AssetFieldInfo* field = entry.info->field(key);
        if (!field) {
            std::string known;
            for (auto& f : entry.info->fields) known += (known.empty() ? "" : ", ") + f.name;
            fe.add(level::locate(doc, keyNode), "unknown field (a " + entry.info->type + " has " + known + ")");
            return;
        }
        seen.push_back(key);
        YamlSource src(doc, value, resolver);
        if (!field->read(*entry.asset, src, fe) || !field->path) return;
        std::string* path = field->path(*entry.asset);
        if (path->empty() || m_data.folder.empty()) return;
        if (!insideFolder(*path)) {
            fe.add(src, "a file of the level must be a relative path inside its folder, not " + detail::quote(*path));
            return;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(m_data.folder / *path, ec))
            fe.add(src, "there is no file " + (std::filesystem::path(m_shownFolder) / *path).string());
        *path = (m_data.folder / *path).string();
    });
    fe.field.clear();
    for (auto& f : entry.info->fields)
        if (f.kind == AssetField::Required && std::find(seen.begin(), seen.end(), f.name) == seen.end()) {
            fe.field = f.name;
            fe.add(level::locate(doc, entry.node), "missing: a " + entry.info->type + " needs its " + f.name);
        }
    if (entry.info->check)
        for (auto& problem : entry.info->check(*entry.asset)) {
            fe.field.clear();
            fe.add(level::locate(doc, entry.node), problem);
        }
    add(fe);
}

void LevelReader::checkAll() {
    const LevelContext context = m_data.context();
    for (auto& scene : m_data.scenes) {
        if (!scene.doc) continue;
        SceneReader reader(Mode::Check, *scene.doc, context, errors, nullptr, "scene");
        reader.readObjects(scene.objects, nullptr);
        reader.finish();
    }
    for (auto& t : m_data.content) {
        SceneReader reader(Mode::Check, *t.doc, context, errors, nullptr, "template");
        reader.readObject(t.object, nullptr);
        reader.finish();
    }
}

void LevelReader::sortErrors() {
    auto rank = [&](const ContentError& e) {
        auto it = std::find(m_fileOrder.begin(), m_fileOrder.end(), e.at.file);
        return it - m_fileOrder.begin();
    };
    std::stable_sort(errors.begin(), errors.end(), [&](const ContentError& a, const ContentError& b) {
        auto ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        if (a.at.line != b.at.line) return a.at.line < b.at.line;
        return a.at.column < b.at.column;
    });
}

void buildScene(const Level::Data& data, const Level::Data::Scene& scene, World& world) {
    if (!scene.doc) return;
    ContentErrors errors;
    SceneReader reader(Mode::Build, *scene.doc, data.context(), errors, &world, "scene");
    reader.readObjects(scene.objects, nullptr);
    reader.finish();
    for (auto& e : errors) world.log().error(e.text());
}

Object* buildTemplate(const Level::Data& data, const Level::Data::Template& t, World& world, Object* parent) {
    World::Construction scope(world);
    ContentErrors errors;
    SceneReader reader(Mode::Build, *t.doc, data.context(), errors, &world, "template");
    Object* root = reader.readObject(t.object, parent);
    reader.finish();
    for (auto& e : errors) world.log().error(e.text());
    return root;
}

} // namespace

tl::expected<Level, ContentErrors> Level::load(const std::filesystem::path& folder) {
    auto data = std::make_shared<Data>();
    LevelReader reader(*data);
    reader.readLevelFile(folder, folder.string());
    reader.createAssets();
    reader.checkAll();
    reader.sortErrors();
    if (!reader.errors.empty()) return tl::unexpected(std::move(reader.errors));
    return Level(std::move(data));
}

tl::expected<Level, ContentErrors> Level::fromSceneText(std::string text, const std::string& fileName) {
    auto data = std::make_shared<Data>();
    data->checkSceneNames = false;
    data->firstScene = "scene";
    data->sceneNames = {"scene"};
    data->scenes.push_back({"scene", nullptr, {}});
    LevelReader reader(*data);
    if (auto doc = level::parseDocument(std::move(text), fileName, reader.errors))
        reader.readSceneFile(doc, data->scenes.back());
    reader.createAssets();
    reader.checkAll();
    reader.sortErrors();
    if (!reader.errors.empty()) return tl::unexpected(std::move(reader.errors));
    return Level(std::move(data));
}

const std::string& Level::firstScene() const { return m_data->firstScene; }
const std::vector<std::string>& Level::scenes() const { return m_data->sceneNames; }
std::size_t Level::assetCount() const { return m_data->assets.size(); }

std::shared_ptr<const Asset> Level::asset(std::string_view id) const {
    auto it = m_data->assets.find(std::string(id));
    return it == m_data->assets.end() ? nullptr : it->second.asset;
}

std::vector<std::string> Level::contentPaths() const {
    std::vector<std::string> out;
    for (auto& t : m_data->content) out.push_back(t.path);
    std::sort(out.begin(), out.end());
    return out;
}

void Level::install(World& world) const {
    std::shared_ptr<const Data> data = m_data;
    for (const auto& scene : data->scenes)
        world.addScene(scene.name, [data, &scene](World& w) { buildScene(*data, scene, w); });
    for (const auto& t : data->content)
        world.content().add(t.path, [data, &t](World& w, Object* parent) { return buildTemplate(*data, t, w, parent); });
}

} // namespace engine
