#pragma once
// Reads the objects of a scene file (or one content template) through the behaviours'
// authored-field tables. The same walk serves both uses:
// - Check: builds nothing in any world; each component is made as a detached behaviour so its
//   fields are read and its references checked exactly as a real load would.
// - Build: creates the objects in the world. Top-level objects stay inactive until finish(),
//   so no hook runs before every object, field and reference is in place.
// Every problem is collected as a ContentError; the walk always goes on to find the next.
#include "engine/Handle.h"
#include "engine/level/Yaml.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Behaviour;
class Object;
class World;
} // namespace engine

namespace engine::level {

struct AssetEntry {
    std::string type;
    std::shared_ptr<Asset> asset;
};
using AssetTable = std::unordered_map<std::string, AssetEntry>;

// Finds an asset by id for a value, reporting a missing one or one of another type.
std::shared_ptr<const Asset> findAsset(const AssetTable& assets, const YamlSource& at, std::string_view type,
                                       FieldErrors& errors);

// What a reader knows of the level around the file.
struct LevelContext {
    const AssetTable* assets = nullptr;
    const std::vector<std::string>* scenes = nullptr; // null: scene names are not checked
};

enum class Mode { Check, Build };

inline constexpr int maxDepth = 100;

class SceneReader final : public Resolver {
public:
    // `scope` names what references are resolved within, for messages ("scene", "template").
    SceneReader(Mode mode, const Document& doc, LevelContext level, std::vector<ContentError>& errors,
                World* world, std::string scope);
    ~SceneReader() override;
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // Reads a list of objects (the scene's roots, or children of `parent` in Build mode).
    void readObjects(const YAML::Node& list, Object* parent);
    // Reads one object; in Build mode returns it.
    Object* readObject(const YAML::Node& node, Object* parent);
    // Resolves every reference read (once the whole tree exists), then, in Build mode, gives
    // the top-level objects their authored active flags: their hooks may run from here on.
    void finish();
    // Check mode: also collect the warnings about names resolved at run time (FieldOptions).
    void collectWarnings(std::vector<ContentError>& warnings) { m_warnings = &warnings; }
    // Build mode: finish() leaves the top-level objects inactive, so no hook ever runs (for
    // tools that read a level's content through its objects).
    void keepInactive() { m_keepInactive = true; }
    std::size_t objectCount() const { return m_slots.size(); }

    void object(const YamlSource& at, std::function<void(ObjectId)> assign, FieldErrors& errors) override;
    void behaviour(const YamlSource& at, std::string_view className,
                   std::function<bool(const Behaviour&)> isA, std::function<void(BehaviourId)> assign,
                   FieldErrors& errors) override;
    std::shared_ptr<const Asset> asset(const YamlSource& at, std::string_view type,
                                       FieldErrors& errors) override;

private:
    struct Slot {
        std::string name;
        std::string path;
        SourceLocation at;                  // of its name
        Object* object = nullptr;           // Build mode
        std::vector<Behaviour*> components; // in both modes
    };
    // A name authored in a field that a run resolves by name (FieldOptions).
    struct NameUse {
        SourceLocation at;
        std::string object, field;
        std::string name;
        const char* nameOf = nullptr; // the noun of the list it must name; null: an object name
    };
    struct PendingRef {
        SourceLocation at;
        std::string object, field;
        std::string path;
        std::string className; // empty: an object reference
        std::function<bool(const Behaviour&)> isA;
        std::function<void(ObjectId)> assignObject;
        std::function<void(BehaviourId)> assignBehaviour;
        int group = -1; // references of one field whose targets need distinct names
    };
    struct Group {
        std::string noun;
        std::vector<std::size_t> targets; // slots of the objects listed
    };

    Object* readObjectAt(const YAML::Node& node, Object* parent, const std::string& parentPath, int depth);
    void readComponents(const YAML::Node& list, std::size_t slot, const std::string& path,
                        FieldErrors& errors);
    void readComponent(const std::string& className, const YAML::Node& key, const YAML::Node& fields,
                       std::size_t slot, const std::string& path);
    void queue(PendingRef ref);
    bool spend(const YAML::Node& at);
    void add(FieldErrors& fe);
    void checkNames();
    std::string describeSlot(std::size_t slot) const;

    Mode m_mode;
    const Document& m_doc;
    LevelContext m_level;
    std::vector<ContentError>& m_errors;
    World* m_world;
    std::string m_scope;

    std::vector<Slot> m_slots;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byPath;
    std::vector<std::unique_ptr<Behaviour>> m_detached; // Check mode
    std::vector<PendingRef> m_pending;
    std::vector<Group> m_groups;
    std::vector<std::pair<Object*, bool>> m_topLevel; // Build mode: object, authored active flag
    std::vector<ContentError>* m_warnings = nullptr;
    std::vector<NameUse> m_nameUses;
    long m_budget;
    bool m_exhausted = false;
    bool m_keepInactive = false;
};

} // namespace engine::level
