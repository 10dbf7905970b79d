/*
 * Turns a level folder, or one scene given as text, into a Level whose scenes and content
 * templates can be built repeatedly. A LevelReader follows the level file to its content and scene
 * files and sets their asset lists aside. Once those files are read it reads the assets, resolving
 * references between them on demand, and then runs the objects through SceneReader in check mode
 * against the filled asset table. Problems gather in one sorted list, and a Level comes out only
 * if that list holds no error. Building runs the same SceneReader in build mode over the kept
 * YAML, and install() gives the world closures that share ownership of that data.
 */
#include "engine/level/Level.h"

#include "engine/AssetTypes.h"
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

// What reading leaves behind. Objects stay as YAML nodes beside their document, because every
// build reads them afresh.
struct Level::Data {
    struct Scene {
        std::string name;
        std::shared_ptr<Document> doc; // null when the file could not be read
        // Stays a null node when the file has no objects key, and goes to readObjects in that
        // form.
        YAML::Node objects;
    };
    struct Template {
        std::string path;
        // The level file itself for a template written inline, otherwise the separate file the
        // content entry names.
        std::shared_ptr<Document> doc;
        YAML::Node object;
    };

    std::filesystem::path folder; // empty for a level read from text
    // fromSceneText clears this; context() then hands out null instead of the list of names.
    bool checkSceneNames = true;
    std::string firstScene;
    // In file order. A scene whose file could not be read keeps its name here, so a firstScene
    // naming it is not reported as missing a second time.
    std::vector<std::string> sceneNames;
    std::vector<Scene> scenes;
    std::vector<Template> content;
    AssetTable assets;
    ContentErrors warnings;

    // The context points into this Data, so it must not outlive it.
    LevelContext context() const { return {&assets, checkSceneNames ? &sceneNames : nullptr}; }
};

namespace {

// Reads a level: the level file, then every file it names, then the checks across files.
// While assets are read it resolves their references to other assets (objects are out of
// their reach).
class LevelReader final : public level::Resolver {
public:
    explicit LevelReader(Level::Data& data) : m_data(data) {}

    // A single entry makes load() and fromSceneText() return this list instead of a Level.
    ContentErrors errors;
    ContentErrors warnings;

    void readLevelFile(const std::filesystem::path& folder, const std::string& shownFolder);
    // A scene file's top level: its objects and its assets.
    void readSceneFile(const std::shared_ptr<Document>& doc, Level::Data::Scene& scene);
    // Call this after the files are read, since they only queue their asset lists, and before
    // checkAll, which needs the filled table.
    void readAssets();
    void checkAll();
    void sortErrors();

    // The setter is never called: the field keeps what it had and the error fails the load.
    void object(const YamlSource& at, std::function<void(ObjectId)>, FieldErrors& errors) override {
        errors.add(at, "an asset cannot refer to objects");
    }
    void behaviour(const YamlSource& at, std::string_view, std::function<bool(const Behaviour&)>,
                   std::function<void(BehaviourId)>, FieldErrors& errors) override {
        errors.add(at, "an asset cannot refer to objects");
    }
    std::shared_ptr<const Asset> asset(const YamlSource& at, std::string_view type,
                                       FieldErrors& errors) override;

private:
    // Holds the whole value of one assets key, not a single asset, with the document it came from
    // for error places.
    struct PendingAsset {
        std::shared_ptr<Document> doc;
        YAML::Node node;
    };
    // An asset declared in some file, read when its turn comes or when another asset being
    // read names it first.
    struct Declared {
        // Never null, as readAssets skips entries whose type has no reader.
        const AssetReader* reader;
        std::string type, id;
        std::shared_ptr<Document> doc;
        YAML::Node entry;
        // Moves forward only. Meeting a declaration in Reading while resolving a reference means
        // the references form a loop.
        enum class State { Waiting, Reading, Done } state = State::Waiting;
    };
    // Bounds the recursion, not the length of a chain. From an asset read in its own turn, 32
    // nested reads are allowed, so a chain of 33 passes and a 34th is refused. Assets that are
    // already Done cost no depth.
    static constexpr int maxAssetDepth = 32;

    std::shared_ptr<Document> readFile(const YamlSource& at, FieldErrors& fe, bool missingIsScene,
                                       const std::string& sceneName);
    bool insideFolder(const std::filesystem::path& rel) const;
    void readAsset(Declared& declared);
    // Keeps the order in which files were first met; sortErrors ranks by it. A file named twice
    // keeps its first place.
    void noteFile(const std::string& name) {
        if (std::find(m_fileOrder.begin(), m_fileOrder.end(), name) == m_fileOrder.end())
            m_fileOrder.push_back(name);
    }
    // Moves the collected errors into the main list and empties fe, so one FieldErrors can be
    // reused in a loop without reporting anything twice. Its field and object stay set.
    void add(FieldErrors& fe) {
        for (auto& e : fe.errors) errors.push_back(std::move(e));
        fe.errors.clear();
    }

    Level::Data& m_data;
    // Goes into messages only; disk access uses m_data.folder.
    std::string m_shownFolder;
    std::vector<PendingAsset> m_assetLists;
    std::vector<std::string> m_fileOrder;
    // Must be complete before the first readAsset call: readAsset and asset() hold references to
    // elements while they recurse, and growing the vector would leave those dangling.
    std::vector<Declared> m_declared;
    // Maps an id to its index in m_declared, including assets that later fail to read.
    std::unordered_map<std::string, std::size_t> m_declaredById;
    int m_assetDepth = 0;
};

// Judges the path after normalising it: "a/../b.yaml" becomes "b.yaml" and passes, while
// "a/../../b.yaml" becomes "../b.yaml" and is refused. An empty path is refused as well.
bool LevelReader::insideFolder(const std::filesystem::path& rel) const {
    if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return false;
    for (auto& part : rel.lexically_normal())
        if (part == "..") return false;
    return true;
}

// Reads the file named by the value at `at`, or returns null. Problems with the name go to fe,
// where the caller's field applies; problems inside the file go straight to the main error list.
// missingIsScene only changes the wording for a file that is not there.
std::shared_ptr<Document> LevelReader::readFile(const YamlSource& at, FieldErrors& fe, bool missingIsScene,
                                                const std::string& sceneName) {
    std::string rel;
    if (!FieldTraits<std::string>::read(rel, at, fe)) return nullptr;
    if (!insideFolder(rel)) {
        fe.add(at,
               "a file of the level must be a relative path inside its folder, not " + detail::quote(rel));
        return nullptr;
    }
    const auto file = m_data.folder / rel;
    const std::string shown = (std::filesystem::path(m_shownFolder) / rel).string();
    // With an error code, exists() reports a failed lookup as false instead of throwing, so it
    // ends up as an ordinary error.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (missingIsScene)
            fe.add(at, "missing scene " + detail::quote(sceneName) + ": there is no file " + shown);
        else
            fe.add(at, "there is no file " + shown);
        return nullptr;
    }
    // Noted before reading, so that errors from the reading itself already have a rank.
    noteFile(shown);
    return level::readDocument(file, shown, errors);
}

// Keeps going after most problems so that one load lists as many as possible. It stops early only
// when the level file is unreadable or is not a map.
void LevelReader::readLevelFile(const std::filesystem::path& folder, const std::string& shownFolder) {
    m_data.folder = folder;
    m_shownFolder = shownFolder;
    const std::string shown = (std::filesystem::path(shownFolder) / Level::levelFile).string();
    noteFile(shown);
    auto doc = level::readDocument(folder / Level::levelFile, shown, errors);
    if (!doc) return;
    FieldErrors fe;
    if (!doc->root.IsMap()) {
        detail::wrongType(YamlSource(*doc, doc->root, *this), "a level (a map with firstScene and scenes)",
                          fe);
        add(fe);
        return;
    }
    // Held until the whole map has been walked: firstScene is checked against the scene names, and
    // the two keys may come in either order. It also means content files are read, and ranked,
    // before scene files.
    std::optional<YAML::Node> firstScene, scenes;
    level::forEachKey(
        *doc, doc->root, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
            fe.field = key;
            if (key == "firstScene")
                firstScene = value;
            else if (key == "scenes")
                scenes = value;
            else if (key == "assets")
                m_assetLists.push_back({doc, value});
            else if (key == "content") {
                // A content key with nothing under it is accepted as an empty map.
                if (!value.IsMap() && !value.IsNull()) {
                    detail::wrongType(YamlSource(*doc, value, *this),
                                      "a map of content paths to files or objects", fe);
                    return;
                }
                level::forEachKey(
                    *doc, value, fe, [&](const std::string& path, const YAML::Node&, const YAML::Node& v) {
                        fe.field = "content." + path;
                        // A map is the template's object itself; other values are taken as a file
                        // name.
                        if (v.IsMap()) {
                            m_data.content.push_back({path, doc, v});
                            return;
                        }
                        auto file = readFile(YamlSource(*doc, v, *this), fe, false, "");
                        if (!file) return;
                        FieldErrors inner;
                        // A template file has the layout of a scene file, so it is read as one
                        // into a temporary. Only its object is kept from there, but its assets
                        // join the level's through m_assetLists.
                        Level::Data::Scene asScene;
                        readSceneFile(file, asScene);
                        // Also catches a file with no objects key, whose node is null and
                        // therefore not a sequence.
                        if (!asScene.objects.IsSequence() || asScene.objects.size() != 1) {
                            inner.add(level::locate(*file, file->root),
                                      "a content template holds exactly one object, under objects");
                            add(inner);
                            return;
                        }
                        m_data.content.push_back({path, file, asScene.objects[0]});
                    });
            } else
                fe.add(level::locate(*doc, keyNode),
                       "unknown key (a level has firstScene, scenes, assets, content)");
            add(fe);
        });
    // Errors from here on concern the level as a whole, not the last key visited.
    fe.field.clear();

    if (!scenes) {
        fe.add(level::locate(*doc, doc->root), "a level lists its scenes under scenes");
    } else if (!scenes->IsMap()) {
        fe.field = "scenes";
        detail::wrongType(YamlSource(*doc, *scenes, *this), "a map of scene names to files", fe);
    } else {
        level::forEachKey(*doc, *scenes, fe,
                          [&](const std::string& name, const YAML::Node&, const YAML::Node& v) {
                              fe.field = "scenes." + name;
                              // The name and an empty scene are stored before the file is opened,
                              // so a failed read leaves a scene with a null doc, which later steps
                              // skip.
                              m_data.sceneNames.push_back(name);
                              m_data.scenes.push_back({name, nullptr, {}});
                              auto file = readFile(YamlSource(*doc, v, *this), fe, true, name);
                              // back() stays valid during the call because readSceneFile adds no
                              // scenes.
                              if (file) readSceneFile(file, m_data.scenes.back());
                              add(fe);
                          });
    }
    fe.field = "firstScene";
    if (!firstScene) {
        fe.field.clear();
        fe.add(level::locate(*doc, doc->root), "a level names its first scene under firstScene");
    } else if (FieldTraits<std::string>::read(m_data.firstScene, YamlSource(*doc, *firstScene, *this), fe)) {
        auto& names = m_data.sceneNames;
        if (std::find(names.begin(), names.end(), m_data.firstScene) == names.end())
            fe.add(YamlSource(*doc, *firstScene, *this),
                   "missing scene " + detail::quote(m_data.firstScene) + ": it is not among the scenes");
    }
    add(fe);
}

// Stores the objects without looking into them and queues the assets. Objects can refer to assets
// declared in files not read yet, so checking them waits for checkAll.
void LevelReader::readSceneFile(const std::shared_ptr<Document>& doc, Level::Data::Scene& scene) {
    scene.doc = doc;
    // Needed for fromSceneText, which gets here without readFile; otherwise the file normally has
    // its place already.
    noteFile(doc->name);
    const YAML::Node& root = doc->root;
    if (!root.IsDefined() || root.IsNull()) return; // an empty scene
    FieldErrors fe;
    if (!root.IsMap()) {
        detail::wrongType(YamlSource(*doc, root, *this), "a scene (a map with objects and assets)", fe);
        add(fe);
        return;
    }
    level::forEachKey(*doc, root, fe,
                      [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
                          if (key == "objects")
                              scene.objects = value;
                          else if (key == "assets")
                              m_assetLists.push_back({doc, value});
                          else
                              fe.add(level::locate(*doc, keyNode), "unknown key " + detail::quote(key) +
                                                                       " (a scene file has objects, assets)");
                      });
    add(fe);
}

// Two passes: every declaration first, so that an asset may name one declared after it or in
// another file; then each is read, those it names before it.
void LevelReader::readAssets() {
    std::string types;
    // Joins the known type names with commas, for the message about an unknown type.
    for (auto& t : AssetTypes::names()) types += (types.empty() ? "" : ", ") + t;
    for (auto& list : m_assetLists) {
        const Document& doc = *list.doc;
        FieldErrors fe;
        fe.field = "assets";
        if (list.node.IsNull()) continue;
        if (!list.node.IsSequence()) {
            detail::wrongType(YamlSource(doc, list.node, *this), "a list of assets", fe);
            add(fe);
            continue;
        }
        for (const auto& entry : list.node) {
            fe.field = "assets";
            if (!entry.IsMap() || entry.size() == 0) {
                detail::wrongType(YamlSource(doc, entry, *this),
                                  "an asset (a map such as clip: ID, length: 2)", fe);
                add(fe);
                continue;
            }
            // The first key is the type, its value the id ("texture" may also be a field).
            const auto first = *entry.begin();
            // A key that is itself a list or map has no type name, so it gets the same error as an
            // unknown type.
            const AssetReader* reader =
                first.first.IsScalar() ? AssetTypes::find(first.first.Scalar()) : nullptr;
            if (!reader) {
                fe.add(level::locate(doc, first.first),
                       "an asset starts with its type and id (" + types + ")");
                add(fe);
                continue;
            }
            const std::string type = first.first.Scalar();
            fe.field = type;
            std::string id;
            YamlSource idSource(doc, first.second, *this);
            if (!FieldTraits<std::string>::read(id, idSource, fe) || id.empty()) {
                // An empty string reads without error, so the message is added here; if the read
                // failed, fe already has one.
                if (fe.empty()) detail::wrongType(idSource, "an asset id", fe);
                add(fe);
                continue;
            }
            // Ids are unique across all files and types. The index stored is the one the push_back
            // below fills; a duplicate never reaches that line, so the first declaration wins and
            // the indices stay right.
            if (!m_declaredById.try_emplace(id, m_declared.size()).second) {
                fe.add(idSource, "duplicate asset id " + detail::quote(id));
                add(fe);
                continue;
            }
            m_declared.push_back({reader, type, id, list.doc, entry});
        }
    }
    // Assets already read through a reference are Done by now and return at once.
    for (auto& d : m_declared) readAsset(d);
}

// Runs the type's reader once per declaration, then checks the keys of the entry. The reader may
// come back through asset() and read other declarations before this one finishes.
void LevelReader::readAsset(Declared& d) {
    if (d.state != Declared::State::Waiting) return;
    d.state = Declared::State::Reading;
    const Document& doc = *d.doc;
    FieldErrors fe;
    fe.object = d.type + " " + detail::quote(d.id);
    std::vector<std::string> touched;
    YamlSource src(doc, d.entry, *this);
    // Collects the names of the fields the reader asks for. A key missing from this list is
    // reported below as unknown, so a reader has to ask for each field it supports.
    src.recordMembers(&touched);
    std::shared_ptr<Asset> made = (*d.reader)(src, fe);
    // Stored before the key checks, so a stray key is reported once and does not also make every
    // asset that refers to this one fail.
    if (made) {
        made->id = d.id;
        m_data.assets.try_emplace(d.id, level::AssetEntry{d.type, made});
    }
    bool first = true;
    level::forEachKey(
        doc, d.entry, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
            if (std::exchange(first, false)) return; // the type and id
            fe.field = key;
            if (std::find(touched.begin(), touched.end(), key) == touched.end())
                fe.add(level::locate(doc, keyNode), "unknown field of a " + d.type);
            // A file of an asset is a path inside the level folder, and must be there.
            if (key == "file" && value.IsScalar() && !value.Scalar().empty() && !m_data.folder.empty()) {
                const std::string rel = value.Scalar();
                std::error_code ec;
                if (!insideFolder(rel))
                    fe.add(level::locate(doc, value),
                           "a file of the level must be a relative path inside its folder, not " +
                               detail::quote(rel));
                else if (!std::filesystem::is_regular_file(m_data.folder / rel, ec))
                    fe.add(level::locate(doc, value),
                           "there is no file " + (std::filesystem::path(m_shownFolder) / rel).string());
                else if (const AssetFileCheck* check = AssetTypes::fileCheck(d.type); check && made) {
                    std::string problem = (*check)(*made, m_data.folder / rel, m_data.folder);
                    if (!problem.empty())
                        fe.add(level::locate(doc, value),
                               (std::filesystem::path(m_shownFolder) / rel).string() + ": " + problem);
                }
            }
        });
    add(fe);
    d.state = Declared::State::Done;
}

// Resolves a reference from one asset to another, reading the target first if it is still waiting.
// If A names B and B names A, reading A starts B, which finds A in Reading and gets the error.
// Values that are not scalars, and ids nobody declared, fall through to findAsset.
std::shared_ptr<const Asset> LevelReader::asset(const YamlSource& at, std::string_view type,
                                                FieldErrors& errors) {
    if (at.kind() == FieldSource::Kind::Scalar) {
        auto it = m_declaredById.find(at.scalar());
        if (it != m_declaredById.end()) {
            Declared& d = m_declared[it->second];
            // Compared with the declaration, so a wrong type is reported without reading the
            // target.
            if (d.type != type) {
                errors.add(at, "expected a " + std::string(type) + ", got the " + d.type + " " +
                                   detail::quote(d.id));
                return nullptr;
            }
            if (d.state == Declared::State::Reading) {
                errors.add(at, "asset " + detail::quote(d.id) + " refers back to itself");
                return nullptr;
            }
            if (d.state == Declared::State::Waiting) {
                // The refused target stays Waiting and is still read in its own turn, so its own
                // errors are listed too.
                if (m_assetDepth >= maxAssetDepth) {
                    errors.add(at, "assets refer to one another more than " + std::to_string(maxAssetDepth) +
                                       " deep");
                    return nullptr;
                }
                ++m_assetDepth;
                readAsset(d);
                --m_assetDepth;
            }
            // The target was declared and its read is over, but its reader returned nothing.
            if (!m_data.assets.count(d.id)) {
                errors.add(at, "asset " + detail::quote(d.id) + " could not be read");
                return nullptr;
            }
        }
    }
    return level::findAsset(m_data.assets, at, type, errors);
}

// Runs the objects of scenes and templates through the reader that builds them, with no world, so
// their problems appear at load time. Each gets its own SceneReader, tied to its own document.
void LevelReader::checkAll() {
    const LevelContext context = m_data.context();
    for (auto& scene : m_data.scenes) {
        if (!scene.doc) continue;
        SceneReader reader(Mode::Check, *scene.doc, context, errors, nullptr, "scene");
        reader.collectWarnings(warnings);
        reader.readObjects(scene.objects, nullptr);
        reader.finish();
    }
    for (auto& t : m_data.content) {
        SceneReader reader(Mode::Check, *t.doc, context, errors, nullptr, "template");
        reader.collectWarnings(warnings);
        reader.readObject(t.object, nullptr);
        reader.finish();
    }
}

// Errors and warnings each in file order, then by place; when there are errors, the warnings
// join them, so that a level that cannot load still lists every problem at once.
void LevelReader::sortErrors() {
    // A file that was never noted gets the rank past the end and sorts last.
    auto rank = [&](const ContentError& e) {
        auto it = std::find(m_fileOrder.begin(), m_fileOrder.end(), e.at.file);
        return it - m_fileOrder.begin();
    };
    auto sort = [&](ContentErrors& list) {
        // Stable, so entries at the same place keep the order they were found in; in the merged
        // list an error then precedes a warning at that place.
        std::stable_sort(list.begin(), list.end(), [&](const ContentError& a, const ContentError& b) {
            auto ra = rank(a), rb = rank(b);
            if (ra != rb) return ra < rb;
            if (a.at.line != b.at.line) return a.at.line < b.at.line;
            return a.at.column < b.at.column;
        });
    };
    if (!errors.empty()) {
        errors.insert(errors.end(), warnings.begin(), warnings.end());
        warnings.clear();
    }
    sort(errors);
    sort(warnings);
}

// Runs each time the world loads the scene. The level has already been checked, so anything
// reported now is only logged, and what was built stays.
void buildScene(const Level::Data& data, const Level::Data::Scene& scene, World& world) {
    if (!scene.doc) return;
    ContentErrors errors;
    SceneReader reader(Mode::Build, *scene.doc, data.context(), errors, &world, "scene");
    reader.readObjects(scene.objects, nullptr);
    reader.finish();
    for (auto& e : errors) world.log().error(e.text());
}

Object* buildTemplate(const Level::Data& data, const Level::Data::Template& t, World& world, Object* parent) {
    // Holds the hooks of a new root until the function returns, after finish(). Inside an outer
    // Construction they wait for that one to close.
    World::Construction scope(world);
    ContentErrors errors;
    SceneReader reader(Mode::Build, *t.doc, data.context(), errors, &world, "template");
    Object* root = reader.readObject(t.object, parent);
    reader.finish();
    for (auto& e : errors) world.log().error(e.text());
    return root;
}

} // namespace

// The order is fixed: files declare assets, assets fill the table, the table is needed to check
// objects, and sorting comes once everything is collected.
tl::expected<Level, ContentErrors> Level::load(const std::filesystem::path& folder) {
    auto data = std::make_shared<Data>();
    LevelReader reader(*data);
    reader.readLevelFile(folder, folder.string());
    reader.readAssets();
    reader.checkAll();
    reader.sortErrors();
    if (!reader.errors.empty()) return tl::unexpected(std::move(reader.errors));
    // Whatever is left here came without errors; otherwise sortErrors would have merged the
    // warnings into the errors.
    data->warnings = std::move(reader.warnings);
    return Level(std::move(data));
}

// Treats the text as a level with one scene named "scene". The folder stays empty, which turns off
// the checks on asset files; fileName serves as the document's name.
tl::expected<Level, ContentErrors> Level::fromSceneText(std::string text, const std::string& fileName) {
    auto data = std::make_shared<Data>();
    data->checkSceneNames = false;
    data->firstScene = "scene";
    data->sceneNames = {"scene"};
    data->scenes.push_back({"scene", nullptr, {}});
    LevelReader reader(*data);
    // A parse failure does not return here: the later steps find nothing to read, and the usual
    // error check below ends the load.
    if (auto doc = level::parseDocument(std::move(text), fileName, reader.errors))
        reader.readSceneFile(doc, data->scenes.back());
    reader.readAssets();
    reader.checkAll();
    reader.sortErrors();
    if (!reader.errors.empty()) return tl::unexpected(std::move(reader.errors));
    data->warnings = std::move(reader.warnings);
    return Level(std::move(data));
}

const std::filesystem::path& Level::folder() const { return m_data->folder; }
const std::string& Level::firstScene() const { return m_data->firstScene; }
const std::vector<std::string>& Level::scenes() const { return m_data->sceneNames; }
const ContentErrors& Level::warnings() const { return m_data->warnings; }
std::size_t Level::assetCount() const { return m_data->assets.size(); }

// Null when no asset has that id.
std::shared_ptr<const Asset> Level::asset(std::string_view id) const {
    auto it = m_data->assets.find(std::string(id));
    return it == m_data->assets.end() ? nullptr : it->second.asset;
}

// Sorted by path, whereas the data keeps the order of the file.
std::vector<std::string> Level::contentPaths() const {
    std::vector<std::string> out;
    for (auto& t : m_data->content) out.push_back(t.path);
    std::sort(out.begin(), out.end());
    return out;
}

// Builds a scene directly, outside the world's scene loading, and returns the root objects it
// added. An unknown scene name gives an empty list, just like a scene without objects.
std::vector<Object*> Level::buildInactive(World& world, std::string_view scene) const {
    auto it = std::find_if(m_data->scenes.begin(), m_data->scenes.end(),
                           [&](const Data::Scene& s) { return s.name == scene; });
    if (it == m_data->scenes.end() || !it->doc) return {};
    // A copy, because roots() returns a reference to the list that the build is about to extend.
    const auto before = world.roots();
    ContentErrors errors;
    SceneReader reader(Mode::Build, *it->doc, m_data->context(), errors, &world, "scene");
    // Set before any object is read, so that it covers them all.
    reader.keepInactive();
    reader.readObjects(it->objects, nullptr);
    reader.finish();
    for (auto& e : errors) world.log().error(e.text());
    std::vector<Object*> built;
    // Whatever was not a root before the build belongs to it; the result keeps the world's root
    // order.
    for (Object* root : world.roots())
        if (std::find(before.begin(), before.end(), root) == before.end()) built.push_back(root);
    return built;
}

// Registers builders only; nothing is built until the world loads a scene or a template is asked
// for.
void Level::install(World& world) const {
    std::shared_ptr<const Data> data = m_data;
    // Each closure owns a share of the data, which keeps the captured reference to its scene valid
    // even after the Level itself is gone. The vectors are const from here on, so their elements
    // do not move.
    for (const auto& scene : data->scenes)
        world.addScene(scene.name, [data, &scene](World& w) { buildScene(*data, scene, w); });
    for (const auto& t : data->content)
        world.content().add(
            t.path, [data, &t](World& w, Object* parent) { return buildTemplate(*data, t, w, parent); });
}

} // namespace engine
