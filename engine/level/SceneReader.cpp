/*
 * Turns the YAML tree of a scene or template into objects, or, outside Build mode, runs the same
 * reading only to collect errors. readObjectAt walks the tree depth first, gives each object a
 * slot and files it under its path, while readComponents and readComponent fill in the behaviours.
 * References met on the way are queued, since their targets may come later in the file, so finish
 * must run after the last object has been read. It resolves the queue against the slots, checks
 * names if warnings are wanted and lastly applies the authored active flags of top-level objects.
 */
#include "engine/level/SceneReader.h"

#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Guard.h"
#include "engine/Object.h"
#include "engine/World.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

namespace engine::level {

namespace {
// Shown in the unknown-key message. It has to be kept in step with the chain of key tests in
// readObjectAt, which does not consult it.
constexpr const char* objectKeys =
    "name, tag, active, layer, position, rotation, scale, components, children";

// Text for the unknown-field message, for example "Door has speed, angle" for a class Door with
// those two fields.
std::string fieldList(const ClassInfo& info) {
    if (info.fields.empty()) return info.name + " has no authored fields";
    std::string out = info.name + " has ";
    for (std::size_t i = 0; i < info.fields.size(); ++i) out += (i ? ", " : "") + info.fields[i].name;
    return out;
}
} // namespace

// Looks the id up and then compares the stored type with the wanted one. Each failure adds one
// error at the node and returns null, so a caller can go on reading and find further errors.
std::shared_ptr<const Asset> findAsset(const AssetTable& assets, const YamlSource& at, std::string_view type,
                                       FieldErrors& errors) {
    if (at.kind() != FieldSource::Kind::Scalar) {
        detail::wrongType(at, "the id of a " + std::string(type), errors);
        return nullptr;
    }
    std::string id = at.scalar();
    auto it = assets.find(id);
    if (it == assets.end()) {
        errors.add(at, "dangling reference: no asset " + detail::quote(id));
        return nullptr;
    }
    if (it->second.type != type) {
        errors.add(at, "expected a " + std::string(type) + ", got the " + it->second.type + " " +
                           detail::quote(id));
        return nullptr;
    }
    return it->second.asset;
}

// The budget grows with the file: 500 bytes give 1000 + 4 * 500 = 3000 units. Objects, component
// items and component fields each cost one unit through spend; the constant part keeps very small
// files from running out.
SceneReader::SceneReader(Mode mode, const Document& doc, LevelContext level,
                         std::vector<ContentError>& errors, World* world, std::string scope)
    : m_mode(mode), m_doc(doc), m_level(level), m_errors(errors), m_world(world), m_scope(std::move(scope)),
      m_budget(1000 + 4 * static_cast<long>(doc.bytes)) {}

SceneReader::~SceneReader() = default;

// Moves the errors into the shared list and empties `fe`, so one FieldErrors can be flushed again
// and again while its object and field stay set. Without the clear, the next flush would append
// the moved-from entries a second time.
void SceneReader::add(FieldErrors& fe) {
    for (auto& e : fe.errors) m_errors.push_back(std::move(e));
    fe.errors.clear();
}

// Aliases let a small file repeat a subtree many times over; the budget, proportional to the
// file's size, stops a file from expanding into more than an honest file of that size holds.
bool SceneReader::spend(const YAML::Node& at) {
    // Once the budget is gone every later call fails silently, so the error below is reported a
    // single time however many callers are still unwinding. With a budget of 3000, the 3000th call
    // still succeeds and the next one reports.
    if (m_exhausted) return false;
    if (--m_budget >= 0) return true;
    m_exhausted = true;
    m_errors.push_back(
        {locate(m_doc, at), "", "",
         "this file repeats content (through aliases) far beyond its size; reading stopped here"});
    return false;
}

// Reads a whole list at depth 0. An empty list node is accepted as no objects, and a bad item does
// not stop the items after it.
void SceneReader::readObjects(const YAML::Node& list, Object* parent) {
    if (list.IsNull()) return;
    if (!list.IsSequence()) {
        FieldErrors fe;
        detail::wrongType(YamlSource(m_doc, list, *this), "a list of objects", fe);
        add(fe);
        return;
    }
    for (const auto& item : list) readObjectAt(item, parent, "", 0);
}

Object* SceneReader::readObject(const YAML::Node& node, Object* parent) {
    return readObjectAt(node, parent, "", 0);
}

// Reads one object and then, recursively, its children. Returns the new object in Build mode and
// null otherwise, so a null result does not by itself mean an error.
Object* SceneReader::readObjectAt(const YAML::Node& node, Object* parent, const std::string& parentPath,
                                  int depth) {
    if (!spend(node)) return nullptr;
    FieldErrors fe;
    fe.object = parentPath;
    // Bounds the recursion. Top-level objects have depth 0, and an object at exactly maxDepth is
    // still read.
    if (depth > maxDepth) {
        fe.add(locate(m_doc, node), "objects are nested deeper than " + std::to_string(maxDepth) + " levels");
        add(fe);
        return nullptr;
    }
    if (!node.IsMap()) {
        detail::wrongType(YamlSource(m_doc, node, *this), "an object (a map with a name)", fe);
        add(fe);
        return nullptr;
    }

    std::string name;
    std::optional<YAML::Node> nameNode;
    // The name is looked for ahead of the other keys, wherever it stands in the map, because the
    // object's path, its slot and every error message below depend on it.
    for (const auto& kv : node)
        if (kv.first.IsScalar() && kv.first.Scalar() == "name") {
            nameNode = kv.second;
            break;
        }
    // A missing or unusable name is an error, but reading goes on under a placeholder so that
    // mistakes in the components and children are reported in the same pass.
    if (!nameNode) {
        fe.add(locate(m_doc, node), "an object needs a name");
        name = "(unnamed)";
    } else if (!nameNode->IsScalar() || nameNode->Scalar().empty()) {
        fe.field = "name";
        detail::wrongType(YamlSource(m_doc, *nameNode, *this), "a name", fe);
        name = "(unnamed)";
    } else {
        name = nameNode->Scalar();
        if (name.find('/') != std::string::npos) {
            fe.field = "name";
            fe.add(locate(m_doc, *nameNode), "a name cannot hold \"/\": references use it between names");
        }
    }
    // The path is the key that references are resolved by: "Door" under "Hall" is filed as
    // "Hall/Door". A "/" inside a name would make such paths unclear, hence the error above.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    fe.object = path;
    fe.field.clear();

    // Stays null outside Build mode. Below, each value is read first and `o` tested second, so
    // both modes report the same errors and only Build applies anything.
    Object* o = nullptr;
    if (m_mode == Mode::Build) {
        o = &m_world->createObject(name, parent);
        // A top-level object is kept inactive while its subtree is incomplete. The flag it should
        // end up with, true unless authored otherwise, waits in m_topLevel until finish.
        if (depth == 0) {
            o->setActive(false);
            m_topLevel.emplace_back(o, true);
        }
    }
    // The slot is passed on as an index because reading the children appends to m_slots. It must
    // exist before the components are read, since readComponent adds to it.
    const std::size_t slot = m_slots.size();
    m_slots.push_back({name, path, locate(m_doc, nameNode ? *nameNode : node), o, {}});
    // Several objects may share a path; all their slots are kept, so finish can tell an ambiguous
    // reference from a dangling one.
    m_byPath[path].push_back(slot);

    // Children are set aside and read after the loop, so all of the parent's own keys are handled
    // before any child, whatever their order in the file.
    YAML::Node children;
    forEachKey(
        m_doc, node, fe, [&](const std::string& key, const YAML::Node& keyNode, const YAML::Node& value) {
            fe.field = key;
            YamlSource src(m_doc, value, *this);
            // Already handled above; the empty branch keeps "name" from being reported as an
            // unknown key.
            if (key == "name") {
            } else if (key == "tag") {
                std::string tag;
                if (FieldTraits<std::string>::read(tag, src, fe) && o)
                    o->setTag(tag.empty() ? "Untagged" : tag);
            } else if (key == "active") {
                bool active = true;
                if (FieldTraits<bool>::read(active, src, fe) && o) {
                    // The back of m_topLevel is still this object's entry, as children are read
                    // later. Applying the flag here would activate the object before its
                    // components, children and references are in place.
                    if (depth == 0)
                        m_topLevel.back().second = active;
                    else
                        o->setActive(active);
                }
            } else if (key == "layer") {
                int layer = 0;
                if (FieldTraits<int>::read(layer, src, fe) && o) o->layer = layer;
            } else if (key == "position") {
                glm::vec3 v{0};
                if (FieldTraits<glm::vec3>::read(v, src, fe) && o) o->transform().setLocalPosition(v);
            } else if (key == "rotation") {
                glm::quat q{1, 0, 0, 0};
                if (FieldTraits<glm::quat>::read(q, src, fe) && o) o->transform().setLocalRotation(q);
            } else if (key == "scale") {
                glm::vec3 v{1};
                if (FieldTraits<glm::vec3>::read(v, src, fe) && o) o->transform().setLocalScale(v);
            } else if (key == "components") {
                readComponents(value, slot, path, fe);
            } else if (key == "children") {
                children = value;
            } else {
                fe.add(locate(m_doc, keyNode), "unknown key (an object has " + std::string(objectKeys) + ")");
            }
            // Flushed after each key, so errors stay in the order in which the keys were read.
            add(fe);
        });
    fe.field.clear();
    add(fe);

    // Null both when the key is absent and when it is written with no value; either way there are
    // no children.
    if (!children.IsNull()) {
        if (!children.IsSequence()) {
            fe.field = "children";
            detail::wrongType(YamlSource(m_doc, children, *this), "a list of objects", fe);
            add(fe);
        } else {
            for (const auto& child : children) readObjectAt(child, o, path, depth + 1);
        }
    }
    return o;
}

// Accepts two forms of item: a bare class name, or a map with exactly one key, as in "Door:
// {speed: 2}". Errors in the shape of the list go to the caller's `fe`; readComponent reports its
// own.
void SceneReader::readComponents(const YAML::Node& list, std::size_t slot, const std::string& path,
                                 FieldErrors& fe) {
    if (list.IsNull()) return;
    if (!list.IsSequence()) {
        detail::wrongType(YamlSource(m_doc, list, *this), "a list of components", fe);
        return;
    }
    for (const auto& item : list) {
        // Leaves the list altogether, since a spent budget never recovers.
        if (!spend(item)) return;
        if (item.IsScalar()) {
            // The default-made node is null, which readComponent takes to mean that no fields were
            // authored.
            readComponent(item.Scalar(), item, YAML::Node(), slot, path);
            continue;
        }
        if (item.IsMap() && item.size() == 1) {
            const auto only = *item.begin();
            if (only.first.IsScalar()) {
                readComponent(only.first.Scalar(), only.first, only.second, slot, path);
                continue;
            }
        }
        fe.add(locate(m_doc, item),
               "a component is written as its class name, or as \"className: {fields}\"");
    }
}

// Creates the behaviour and reads its fields into it. An unknown class or one without a create
// function is reported and skipped, and no behaviour is recorded in the slot.
void SceneReader::readComponent(const std::string& className, const YAML::Node& key, const YAML::Node& fields,
                                std::size_t slot, const std::string& path) {
    FieldErrors fe;
    fe.object = path;
    fe.field = "components";
    const ClassInfo* info = ClassRegistry::find(className);
    if (!info) {
        fe.add(locate(m_doc, key), "unknown component " + detail::quote(className));
        add(fe);
        return;
    }
    if (!info->create) {
        fe.add(locate(m_doc, key), className + " cannot be created from a level file");
        add(fe);
        return;
    }
    // Outside Build mode a real instance is made too, but m_detached holds it instead of an
    // object. Fields are thus read by the same code in both modes, and finish can test the
    // instance's type.
    Behaviour* b;
    if (m_mode == Mode::Build) {
        b = &m_slots[slot].object->attach(info->create());
    } else {
        m_detached.push_back(info->create());
        b = m_detached.back().get();
    }
    m_slots[slot].components.push_back(b);

    if (fields.IsNull()) return;
    fe.field = className;
    if (!fields.IsMap()) {
        detail::wrongType(YamlSource(m_doc, fields, *this), "the fields of " + className + " (a map)", fe);
        add(fe);
        return;
    }
    forEachKey(m_doc, fields, fe,
               [&](const std::string& name, const YAML::Node& keyNode, const YAML::Node& value) {
                   if (!spend(keyNode)) return;
                   fe.field = className + "." + name;
                   YamlSource src(m_doc, value, *this);
                   const FieldInfo* field = info->field(name);
                   // "enabled" is accepted for every component, but a class that declares its own
                   // field of that name takes precedence.
                   if (!field && name == "enabled") {
                       bool enabled = true;
                       if (FieldTraits<bool>::read(enabled, src, fe) && m_mode == Mode::Build)
                           b->setEnabled(enabled);
                       add(fe);
                       return;
                   }
                   if (!field) {
                       fe.add(locate(m_doc, keyNode), "unknown field (" + fieldList(*info) + ")");
                       add(fe);
                       return;
                   }
                   // References queued while this field is read are those from `before` onwards.
                   // If the queue goes from 4 entries to 7, entries 4, 5 and 6 belong to this
                   // field and get its group number.
                   const std::size_t before = m_pending.size();
                   field->read(*b, src, fe);
                   if (field->options.uniqueNames) {
                       const int group = static_cast<int>(m_groups.size());
                       // The group is made even if the field queued no reference. checkNames then
                       // knows that the noun occurs in this scene, and warns about a name of that
                       // kind instead of skipping it.
                       m_groups.push_back({field->options.uniqueNames, {}});
                       for (std::size_t i = before; i < m_pending.size(); ++i) m_pending[i].group = group;
                   }
                   // Uses are only noted here, because the objects they may name are not all read
                   // yet. Empty names count as not set.
                   if (m_warnings && value.IsScalar() && !value.Scalar().empty() &&
                       (field->options.nameOf || field->options.meaning == FieldMeaning::ObjectName))
                       m_nameUses.push_back(
                           {src.where(), fe.object, fe.field, value.Scalar(), field->options.nameOf});
                   // Unlike object names, scene names can be checked at once: the list is complete
                   // beforehand. A null list turns the check off.
                   if (field->options.meaning == FieldMeaning::SceneName && m_level.scenes &&
                       value.IsScalar() && !value.Scalar().empty()) {
                       const auto& scenes = *m_level.scenes;
                       if (std::find(scenes.begin(), scenes.end(), value.Scalar()) == scenes.end()) {
                           std::string known;
                           for (auto& s : scenes) known += (known.empty() ? "" : ", ") + s;
                           fe.add(src, "missing scene " + detail::quote(value.Scalar()) + " (the level has " +
                                           (known.empty() ? "none" : known) + ")");
                       }
                   }
                   add(fe);
               });
    fe.field = className;
    add(fe);
}

void SceneReader::queue(PendingRef ref) { m_pending.push_back(std::move(ref)); }

// Queues the reference with its location, object and field, since `errors` will have moved on by
// the time finish reports a failure. `assign` is called there, and only if the target was built.
void SceneReader::object(const YamlSource& at, std::function<void(ObjectId)> assign, FieldErrors& errors) {
    if (at.kind() != FieldSource::Kind::Scalar) {
        detail::wrongType(at, "an object path", errors);
        return;
    }
    PendingRef r;
    r.at = at.where();
    r.object = errors.object;
    r.field = errors.fieldAt(at);
    r.path = at.scalar();
    r.assignObject = std::move(assign);
    queue(std::move(r));
}

// Works as object() does, but also carries the class name, for messages, and `isA`, which finish
// uses to pick the component on the target.
void SceneReader::behaviour(const YamlSource& at, std::string_view className,
                            std::function<bool(const Behaviour&)> isA,
                            std::function<void(BehaviourId)> assign, FieldErrors& errors) {
    if (at.kind() != FieldSource::Kind::Scalar) {
        detail::wrongType(at, "the path of an object with a " + std::string(className), errors);
        return;
    }
    PendingRef r;
    r.at = at.where();
    r.object = errors.object;
    r.field = errors.fieldAt(at);
    r.path = at.scalar();
    r.className = std::string(className);
    r.isA = std::move(isA);
    r.assignBehaviour = std::move(assign);
    queue(std::move(r));
}

std::shared_ptr<const Asset> SceneReader::asset(const YamlSource& at, std::string_view type,
                                                FieldErrors& errors) {
    // Without an asset table an empty one stands in, so each id is reported as dangling.
    static const AssetTable none;
    return findAsset(m_level.assets ? *m_level.assets : none, at, type, errors);
}

// Resolves every queued reference. A reference that fails is reported and left unassigned, and the
// rest are still tried.
void SceneReader::finish() {
    std::unordered_map<int, std::unordered_map<std::string, std::size_t>> groups; // name -> first position
    std::unordered_map<int, std::size_t> positions;
    for (auto& r : m_pending) {
        // Counted before any check, so items that fail still take a place and the numbers match
        // the authored list, starting at 0. In a list of A, a missing object, and A again, the
        // last is position 2 and is reported as a duplicate of item 0.
        const std::size_t position = r.group >= 0 ? positions[r.group]++ : 0;
        auto fail = [&](std::string message) {
            m_errors.push_back({r.at, r.object, r.field, std::move(message)});
        };
        auto it = m_byPath.find(r.path);
        if (it == m_byPath.end()) {
            fail("dangling reference: no object " + detail::quote(r.path) + " in this " + m_scope);
            continue;
        }
        if (it->second.size() > 1) {
            fail("reference " + detail::quote(r.path) +
                 " is ambiguous: " + std::to_string(it->second.size()) + " objects have that path");
            continue;
        }
        const std::size_t targetSlot = it->second.front();
        const Slot& target = m_slots[targetSlot];
        // An empty class name marks a reference to the object itself; otherwise a component of
        // that class is wanted.
        if (r.className.empty()) {
            if (target.object) r.assignObject(target.object->id());
        } else {
            // If several components match, the first in authored order is taken.
            auto c = std::find_if(target.components.begin(), target.components.end(),
                                  [&](const Behaviour* b) { return r.isA(*b); });
            if (c == target.components.end()) {
                fail("dangling reference: " + detail::quote(r.path) + " has no " + r.className);
                continue;
            }
            if (target.object) r.assignBehaviour((*c)->id());
        }
        if (r.group < 0) continue;
        m_groups[r.group].targets.push_back(targetSlot);
        // Keyed by the bare name, not the path, so "Hall/Door" and "Attic/Door" in one list are
        // duplicates. So is the same object listed twice.
        auto [same, fresh] = groups[r.group].try_emplace(target.name, position);
        if (!fresh)
            fail("duplicate " + m_groups[r.group].noun + " name " + detail::quote(target.name) +
                 " (also item " + std::to_string(same->second) + ")");
    }
    m_pending.clear();
    // Has to follow the loop, which fills the targets of the groups that checkNames reads.
    if (m_warnings) checkNames();
    // Comes last, so that objects become active with their references already assigned. Outside
    // Build mode m_topLevel is empty and nothing happens.
    if (!m_keepInactive)
        for (auto& [o, active] : m_topLevel) o->setActive(active);
    m_topLevel.clear();
}

std::string SceneReader::describeSlot(std::size_t slot) const {
    const Slot& s = m_slots[slot];
    return detail::quote(s.path) + " at " + s.at.file + ":" + std::to_string(s.at.line) + ":" +
           std::to_string(s.at.column);
}

// Names that a run resolves by name, checked against the whole scene once it has been read.
void SceneReader::checkNames() {
    // Slots are added in reading order, so the objects listed in a warning appear in that order
    // too.
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < m_slots.size(); ++i) byName[m_slots[i].name].push_back(i);
    // An ordered map, so the warnings come out in the same order on each run. Lists with the same
    // noun are merged, and an object that stands in several of them is kept once.
    std::map<std::string, std::vector<std::size_t>> listed; // noun -> the objects listed under it
    for (auto& g : m_groups) {
        auto& slots = listed[g.noun];
        for (std::size_t t : g.targets)
            if (std::find(slots.begin(), slots.end(), t) == slots.end()) slots.push_back(t);
    }
    auto warn = [this](SourceLocation at, std::string object, std::string field, std::string message) {
        m_warnings->push_back({std::move(at), std::move(object), std::move(field), std::move(message)});
    };

    // The copy of a listed object is found by name, so no other object may bear that name.
    for (auto& [noun, slots] : listed)
        for (std::size_t t : slots) {
            const Slot& item = m_slots[t];
            // Compares by name over the whole scene, at any depth. A listed object gets one
            // warning for each unlisted object that shares its name.
            for (std::size_t other : byName[item.name]) {
                if (std::find(slots.begin(), slots.end(), other) != slots.end())
                    continue; // itself, or a duplicate
                warn(item.at, item.path, "name",
                     noun + " " + detail::quote(item.name) +
                         " has the name of another object of this scene, " + describeSlot(other) +
                         ": copies of a " + noun +
                         " are found by name among the active objects, so the other object may be taken "
                         "for the copy");
            }
        }

    for (auto& use : m_nameUses) {
        // With a noun given, the name must be borne by a listed object of that noun. Without one,
        // the question is only whether the name is shared.
        if (use.nameOf) {
            auto it = listed.find(use.nameOf);
            if (it == listed.end()) continue; // nothing of that kind in this scene to check against
            std::vector<std::string> names;
            for (std::size_t t : it->second) names.push_back(m_slots[t].name);
            if (std::find(names.begin(), names.end(), use.name) != names.end()) continue;
            const std::string nearest = nearestName(use.name, names);
            warn(use.at, use.object, use.field,
                 "no " + it->first + " of this scene is named " + detail::quote(use.name) +
                     (nearest.empty() ? "" : " (the nearest is " + detail::quote(nearest) + ")"));
            continue;
        }
        auto it = byName.find(use.name);
        // A name that no object bears gives no warning here; only two or more bearers do.
        if (it == byName.end() || it->second.size() < 2) continue;
        constexpr std::size_t shown = 3;
        std::string objects;
        // At most three places are spelled out. For five objects the text shows three and then ",
        // ...", while the count in the message still says 5.
        for (std::size_t i = 0; i < it->second.size() && i < shown; ++i)
            objects += (i ? ", " : "") + describeSlot(it->second[i]);
        if (it->second.size() > shown) objects += ", ...";
        warn(use.at, use.object, use.field,
             detail::quote(use.name) + " is the name of " + std::to_string(it->second.size()) +
                 " objects of this scene (" + objects +
                 "): it is looked up by name, so the wrong one may be found");
    }
    m_nameUses.clear();
}

} // namespace engine::level
