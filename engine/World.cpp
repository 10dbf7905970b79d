/*
 * Owns the objects of a run, drives their lifecycle and advances them frame by frame. Objects live
 * in numbered slots and are referred to by index and generation, so that an id left over from a
 * destroyed object resolves to null. Changes of activity end in enableHooks and disableHooks,
 * whose flags decide which hooks a behaviour still has to hear. Enabling queues a start, and
 * runStarts then puts the behaviour on the update lists. step() runs the phases in a fixed order
 * and leaves requested destructions and scene loads to the end, after the update loops have
 * finished.
 */
#include "engine/World.h"

#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Guard.h"
#include "engine/Material.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <unordered_map>

namespace engine {

namespace {
std::unique_ptr<World>& current() {
    static std::unique_ptr<World> world;
    return world;
}
const std::string persistentSceneName = "DontDestroyOnLoad";

// Lookups return the earliest created object, so buckets stay in creation order. Slot indices
// are reused and say nothing about age; the creation serial does.
void insertInCreationOrder(std::vector<Object*>& bucket, Object& o) {
    // Finds the first object created later and inserts before it: with serials 3, 7 and 9 in the
    // bucket, serial 5 lands between 3 and 7. This relies on the bucket being sorted already.
    auto pos =
        std::upper_bound(bucket.begin(), bucket.end(), o.creationSerial(),
                         [](std::uint64_t serial, const Object* x) { return serial < x->creationSerial(); });
    bucket.insert(pos, &o);
}
} // namespace

World& World::instance() {
    auto& w = current();
    if (!w) w = std::make_unique<World>();
    return *w;
}

void World::resetInstance() {
    auto& w = current();
    w.reset(); // the old world must be gone before the new one takes the slot
    w = std::make_unique<World>();
}

// The reference keeps an id and looks it up on each call, so it turns null once the object is
// destroyed.
Object* ObjectRef::get() const { return m_id ? World::instance().resolve(m_id) : nullptr; }
ObjectRef::ObjectRef(Object* object) : m_id(object ? object->id() : ObjectId{}) {}
Behaviour* resolveBehaviour(const BehaviourId& id) { return id ? World::instance().resolve(id) : nullptr; }
BehaviourId behaviourIdOf(const Behaviour* b) { return b ? b->id() : BehaviourId{}; }

World::World() {
    m_slots.emplace_back(); // index 0 is never used, so ObjectId{} never resolves
    m_log.setFrameSource([this] { return m_clock.frameCount(); });
    m_transcript.setTimeSource([this] { return m_clock.timeExact(); });
    m_services.installDefaults(*this);
    m_loaded.push_back({persistentSceneName, 0});
}

World::~World() {
    // Routines and timed calls are dropped while the objects still exist.
    m_scheduler.clear();
    // Objects go without hooks: the run is over.
    for (auto& s : m_slots) s.object.reset();
}

// ---------------------------------------------------------------------------------------
// Objects

Object& World::newObject(std::string name, Object* parent) {
    std::uint32_t slotIndex;
    if (!m_free.empty()) {
        // A reused slot keeps the generation that destroyNow raised, so ids of its former object
        // do not match the new one.
        slotIndex = m_free.back();
        m_free.pop_back();
    } else {
        slotIndex = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[slotIndex];
    slot.object = std::make_unique<Object>(*this, ObjectId{slotIndex, slot.generation}, std::move(name));
    Object& o = *slot.object;
    o.m_creationSerial = m_nextCreationSerial++;
    ++m_liveObjects;
    // A child takes its parent's scene; a root takes the scene being built, or else the active
    // one. Loads and unloads pick the roots to destroy by this number.
    o.m_scene = parent ? parent->m_scene : (m_buildingScene ? m_buildingScene : activeSceneId());
    if (parent) {
        o.m_parent = parent;
        parent->m_children.push_back(&o);
    } else {
        m_roots.push_back(&o);
        // Only roots are held. A child follows its parent's state, so releasing the root is enough
        // to activate the tree under it.
        if (m_constructionDepth > 0) {
            o.m_held = true;
            m_held.push_back(o.id());
        }
    }
    o.m_activeInHierarchy = o.m_activeSelf && !o.m_held && (!parent || parent->m_activeInHierarchy);
    index(o);
    return o;
}

Object& World::createObject(std::string name, Object* parent) { return newObject(std::move(name), parent); }

// Copies in two passes: first the tree with its behaviours and field values, then the references
// between them. The second pass has to wait because a field may point to something that is copied
// later than its owner. The copy's hooks run only after both.
Object& World::instantiate(const Object& original, Object* parent) {
    std::unordered_map<ObjectId, ObjectId> objects;
    std::unordered_map<std::uint64_t, BehaviourId> behaviours;
    std::vector<std::pair<const Behaviour*, Behaviour*>> pairs;

    // The copy is held until complete, whatever the caller has open.
    ++m_constructionDepth;
    // A copy placed inside its own original appears among the original's descendants; it
    // must not be copied into itself.
    const Object* rootCopy = nullptr;
    std::function<Object&(const Object&, Object*)> copy = [&](const Object& src,
                                                              Object* dstParent) -> Object& {
        Object& dst = newObject(src.name(), dstParent);
        if (!rootCopy) rootCopy = &dst;
        dst.setTag(src.tag());
        dst.layer = src.layer;
        dst.m_activeSelf = src.m_activeSelf;
        // Under an active parent newObject has made the copy active. Switching it off keeps
        // attached() from sending awake before fields and references are set, and lets
        // refreshActive below see a change to active.
        dst.m_activeInHierarchy = false;
        dst.m_transform.copyLocalFrom(src.m_transform);
        objects[src.id()] = dst.id();
        for (auto& c : src.m_components) {
            const ClassInfo& info = c->classInfo();
            if (!info.create) {
                m_log.errorf("{} cannot be copied: {} has no default constructor", src.path(), info.name);
                continue;
            }
            auto made = info.create();
            made->m_enabled = c->m_enabled;
            for (auto& f : info.fields) f.copy(*made, *c);
            Behaviour& b = dst.attach(std::move(made));
            behaviours[c->uid()] = b.id();
            pairs.emplace_back(c.get(), &b);
        }
        for (auto* child : src.m_children)
            if (child != rootCopy) copy(*child, &dst);
        return dst;
    };
    Object& root = copy(original, parent);
    // A copy without a parent keeps the original's world position and rotation. If the original
    // sits at local (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0), the copy is
    // placed at (11, 0, 0). The scale stays the local one.
    if (!parent) {
        root.m_transform.setPosition(original.transform().position());
        root.m_transform.setRotation(original.transform().rotation());
    }

    RefRemap remap;
    // An id from outside the copied tree is returned unchanged, so the copy refers to the same
    // outside objects as the original does. An id from inside is replaced by that of its
    // counterpart.
    remap.object = [&](ObjectId id) {
        auto it = objects.find(id);
        return it == objects.end() ? id : it->second;
    };
    remap.behaviour = [&](BehaviourId id) {
        auto it = behaviours.find(id.uid);
        return it == behaviours.end() ? id : it->second;
    };
    for (auto& [src, dst] : pairs)
        for (auto& f : src->classInfo().fields)
            if (f.remap) f.remap(*dst, remap);

    if (parent) {
        // A child copy is not a held root; bring it to life with its parent's state.
        --m_constructionDepth;
        refreshActive(root);
    } else {
        // Releases the copy unless an outer construction is still open, in which case it stays
        // held until that one ends.
        endConstruction();
    }
    return root;
}

// Both parts of the id must match. After the object in slot 5, generation 2, is destroyed, the
// slot has generation 3, and the id {5, 2} gives null even when a new object has moved in.
Object* World::resolve(ObjectId id) const {
    if (id.index == 0 || id.index >= m_slots.size()) return nullptr;
    const Slot& s = m_slots[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Behaviour* World::resolve(const BehaviourId& id) const {
    Object* o = resolve(id.object);
    return o ? o->componentByUid(id.uid) : nullptr;
}

void World::index(Object& o) {
    // Appending is enough here: newObject has just given the object the highest serial so far, so
    // the buckets stay in creation order without a search.
    m_byName[o.m_name].push_back(&o);
    m_byTag[o.m_tag].push_back(&o);
}

void World::unindex(Object& o) {
    if (auto it = m_byName.find(o.m_name); it != m_byName.end()) {
        std::erase(it->second, &o);
        if (it->second.empty()) m_byName.erase(it);
    }
    if (auto it = m_byTag.find(o.m_tag); it != m_byTag.end()) {
        std::erase(it->second, &o);
        if (it->second.empty()) m_byTag.erase(it);
    }
}

void World::objectRenamed(Object& o, const std::string& oldName) {
    // The object already carries its new name, so its old bucket can only be found through
    // `oldName`. In the new bucket it goes ahead of younger objects that had the name before it,
    // which keeps find() returning the oldest active one.
    if (auto it = m_byName.find(oldName); it != m_byName.end()) {
        std::erase(it->second, &o);
        if (it->second.empty()) m_byName.erase(it);
    }
    insertInCreationOrder(m_byName[o.m_name], o);
}

void World::objectRetagged(Object& o, const std::string& oldTag) {
    if (auto it = m_byTag.find(oldTag); it != m_byTag.end()) {
        std::erase(it->second, &o);
        if (it->second.empty()) m_byTag.erase(it);
    }
    insertInCreationOrder(m_byTag[o.m_tag], o);
}

Object* World::find(std::string_view name) const {
    auto it = m_byName.find(name);
    if (it == m_byName.end()) return nullptr;
    for (Object* o : it->second)
        if (o->m_activeInHierarchy) return o;
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    auto it = m_byTag.find(tag);
    if (it == m_byTag.end()) return nullptr;
    for (Object* o : it->second)
        if (o->m_activeInHierarchy) return o;
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    auto it = m_byTag.find(tag);
    if (it == m_byTag.end()) return out;
    for (Object* o : it->second)
        if (o->m_activeInHierarchy) out.push_back(o);
    return out;
}

// Includes inactive objects, unlike the lookups above. The result is a copy of the bucket, so
// renaming or creating objects while walking it does not disturb the walk.
std::vector<Object*> World::findAllNamed(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? std::vector<Object*>{} : it->second;
}

void World::dontDestroyOnLoad(Object& o) {
    if (o.m_parent) {
        m_log.warningf("dontDestroyOnLoad: {} is not a root object", o.path());
        return;
    }
    std::function<void(Object&)> mark = [&](Object& x) {
        // Scene 0 is passed over by loads and unloads. The children are marked too, because one
        // that later becomes a root is judged by its own number.
        x.m_scene = 0;
        for (auto* c : x.m_children) mark(*c);
    };
    mark(o);
}

void World::reparented(Object& o, Object* oldParent) {
    // Expects the parent link to be changed already. The root list is brought up to date before
    // refreshActive, which may run hooks that look at it.
    if (!oldParent) std::erase(m_roots, &o);
    if (!o.m_parent) m_roots.push_back(&o);
    refreshActive(o);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void World::endConstruction() {
    // Only the end of the outermost construction releases anything, so objects built in nested
    // scopes come to life together.
    if (--m_constructionDepth > 0) return;
    // Taken out of the member first, because hooks run below may open a construction of their own
    // and fill it again.
    auto held = std::move(m_held);
    m_held.clear();
    // Everything released together counts as active before the first hook runs, so that an awake
    // finds the objects built with it by name or tag, whichever was created first.
    std::vector<ObjectId> released;
    for (ObjectId id : held)
        if (Object* o = resolve(id)) {
            o->m_held = false;
            markActive(*o);
            released.push_back(id);
        }
    for (ObjectId id : released)
        if (Object* o = resolve(id)) deliverEnableHooks(*o);
}

// Sets the flags of a whole subtree without running hooks. deliverEnableHooks has to follow,
// because setActiveState would later see no change and send nothing. The parent is settled before
// its children, whose state depends on it.
void World::markActive(Object& o) {
    o.m_activeInHierarchy = o.m_activeSelf && !o.m_held && !o.m_destroying && !m_shutDown &&
                            (!o.m_parent || o.m_parent->m_activeInHierarchy);
    for (Object* c : o.m_children) markActive(*c);
}

void World::deliverEnableHooks(Object& o) {
    // Hooks may switch objects off, on or around; follow the current state, and the guards in
    // enableHooks keep anything from hearing awake or onEnable twice.
    if (!o.m_activeInHierarchy) return;
    const std::size_t count = o.m_components.size();
    for (std::size_t i = 0; i < count && i < o.m_components.size(); ++i)
        if (o.m_activeInHierarchy) enableHooks(*o.m_components[i]);
    auto children = o.m_children;
    for (Object* c : children)
        if (c->m_parent == &o && resolve(c->id()) == c) deliverEnableHooks(*c);
}

void World::refreshActive(Object& o) {
    bool should = o.m_activeSelf && !o.m_held && !o.m_destroying && !m_shutDown &&
                  (!o.m_parent || o.m_parent->m_activeInHierarchy);
    setActiveState(o, should);
}

// Stores the new state before running hooks, so that a hook which switches the object again sees
// the current state and the loop follows it. Children are visited even when this object did not
// change, since a child's own state may be out of step with it.
void World::setActiveState(Object& o, bool active) {
    if (o.m_activeInHierarchy != active) {
        o.m_activeInHierarchy = active;
        const std::size_t count = o.m_components.size();
        // The first bound leaves out behaviours added by a hook, which attached() has already
        // dealt with; the second covers a list that has shrunk.
        for (std::size_t i = 0; i < count && i < o.m_components.size(); ++i) {
            Behaviour& b = *o.m_components[i];
            // A hook above may have changed the state again; follow the current one.
            if (o.m_activeInHierarchy)
                enableHooks(b);
            else
                disableHooks(b);
        }
        if (!o.m_activeInHierarchy)
            for (auto& c : o.m_components) m_scheduler.dropInactive(c->uid());
    }
    // Children follow; copy the list, hooks may re-parent.
    auto children = o.m_children;
    for (Object* c : children)
        if (c->m_parent == &o) {
            bool childShould = c->m_activeSelf && !c->m_destroying && o.m_activeInHierarchy;
            if (childShould != c->m_activeInHierarchy) setActiveState(*c, childShould);
        }
}

// Sends whatever hooks are due and can be called repeatedly. awake comes once, as soon as the
// object is active, even for a disabled behaviour; onEnable comes once per enabling. The state is
// read after awake because awake may have changed it.
void World::enableHooks(Behaviour& b) {
    if (!b.m_awoken) {
        b.m_awoken = true;
        b.awake();
    }
    if (b.m_enabled && b.m_object->m_activeInHierarchy && !b.m_enableDelivered) {
        // Set before onEnable runs: if that hook disables the behaviour, disableHooks finds the
        // flag and sends the matching onDisable. The start queued below is then skipped by
        // runStarts.
        b.m_enableDelivered = true;
        listEnabled(b);
        b.onEnable();
        queueStart(b);
    }
}

void World::disableHooks(Behaviour& b) {
    if (b.m_enableDelivered) {
        b.m_enableDelivered = false;
        unlistEnabled(b);
        b.onDisable();
    }
}

void World::attached(Object& o, Behaviour& b) {
    b.m_object = &o;
    b.m_uid = m_nextUid++;
    // On an inactive or held object the hooks wait until it is activated.
    if (o.m_activeInHierarchy) enableHooks(b);
}

void World::behaviourEnabledChanged(Behaviour& b) {
    // On an inactive object only the flag counts for now; enableHooks reads it when the object
    // becomes active.
    if (!b.m_object->m_activeInHierarchy || b.m_destroyed) return;
    if (b.m_enabled)
        enableHooks(b);
    else
        disableHooks(b);
}

void World::listEnabled(Behaviour& b) {
    int slot = b.classInfo().trackedSlot;
    // A negative slot means that the class is not tracked and has no list.
    if (slot < 0) return;
    if (static_cast<std::size_t>(slot) >= m_enabled.size())
        m_enabled.resize(static_cast<std::size_t>(slot) + 1);
    auto& list = m_enabled[static_cast<std::size_t>(slot)];
    // Remembering the position lets unlistEnabled clear the entry without searching.
    b.m_enabledIndex = static_cast<std::uint32_t>(list.size());
    list.push_back(&b);
}

void World::unlistEnabled(Behaviour& b) {
    int slot = b.classInfo().trackedSlot;
    if (slot < 0) return;
    // The entry is emptied, not erased, so that the positions of the others stay right and a loop
    // over the list is not shifted. compactEnabledLists closes the gaps at the start of the next
    // frame.
    m_enabled[static_cast<std::size_t>(slot)][b.m_enabledIndex] = nullptr;
    m_enabledDirty = true;
}

void World::compactEnabledLists() {
    if (!m_enabledDirty) return;
    m_enabledDirty = false;
    for (auto& list : m_enabled) {
        std::erase(list, nullptr);
        // Erasing has moved the later entries, so each position is written again; unlistEnabled
        // would otherwise clear a neighbour.
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->m_enabledIndex = static_cast<std::uint32_t>(i);
    }
}

void World::queueStart(Behaviour& b) {
    // A behaviour starts once in its life and stands in the queue at most once, however often it
    // is enabled.
    if (b.m_started || b.m_startQueued) return;
    b.m_startQueued = true;
    m_startQueue.push_back(&b);
}

void World::runStarts() {
    // Starts may enable more behaviours; they join the queue and start in this phase.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        Behaviour* b = m_startQueue[i];
        // destroyNow empties the entries of behaviours it frees.
        if (!b) continue;
        b->m_startQueued = false;
        if (b->m_destroyed || !b->isActiveAndEnabled()) continue; // re-queued by its next onEnable
        // Set once and never cleared here, so a behaviour joins the update lists a single time.
        // Disabling it later leaves it listed, and step() passes over it.
        b->m_started = true;
        const ClassInfo& info = b->classInfo();
        if (info.hasUpdate) m_updates.push_back(b);
        if (info.hasLateUpdate) m_lateUpdates.push_back(b);
        b->start();
    }
    m_startQueue.clear();
}

// Only marks and queues the object. It stays active and can still be found until the end of the
// frame, and further requests for it are ignored.
void World::requestDestroy(Object& o) {
    if (o.m_destroying) return;
    o.m_destroying = true;
    m_destroyQueue.push_back(o.id());
}

void World::runDestructions() {
    for (std::size_t i = 0; i < m_destroyQueue.size(); ++i) {
        // Hooks of one destruction may destroy more objects: they go this frame too.
        if (Object* o = resolve(m_destroyQueue[i])) destroyNow(*o);
    }
    m_destroyQueue.clear();
    if (m_listsDirty) compactUpdateLists();
}

// Destroys a whole subtree at once, in stages: every behaviour is disabled, then those that awoke
// hear onDestroy, then the tree is taken out of all lists and indexes, and only then is memory
// freed. Hooks can therefore still reach the other objects of the subtree. Calling it directly
// skips the queue, as scene loads and shutdown do.
void World::destroyNow(Object& root) {
    // Collect the subtree first: hooks must not see a half-freed tree.
    std::vector<Object*> all;
    std::function<void(Object&)> gather = [&](Object& x) {
        all.push_back(&x);
        for (auto* c : x.m_children) gather(*c);
    };
    gather(root);
    for (Object* o : all) o->m_destroying = true;
    for (Object* o : all) {
        for (auto& c : o->m_components) disableHooks(*c);
        o->m_activeInHierarchy = false;
    }
    for (Object* o : all)
        for (auto& c : o->m_components)
            if (c->m_awoken && !c->m_destroyed) {
                c->m_destroyed = true;
                c->onDestroy();
            }
    if (root.m_parent)
        std::erase(root.m_parent->m_children, &root);
    else
        std::erase(m_roots, &root);
    for (Object* o : all) {
        for (auto& c : o->m_components) {
            // Covers the behaviours that never awoke, which hear no onDestroy.
            c->m_destroyed = true;
            m_scheduler.dropOwner(c->uid());
            // Replaced by null instead of erased, so that positions in the queue do not shift
            // under runStarts.
            if (c->m_startQueued)
                std::replace(m_startQueue.begin(), m_startQueue.end(), c.get(), (Behaviour*)nullptr);
        }
        unindex(*o);
    }
    m_listsDirty = true;
    compactUpdateLists(); // the lists must not keep pointers to freed behaviours
    for (Object* o : all) {
        ObjectId id = o->id();
        Slot& s = m_slots[id.index];
        // Makes existing ids of this object stale before the slot is offered for reuse. On
        // overflow the count goes on from 1, so generation 0 does not come back.
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
        m_free.push_back(id.index);
        --m_liveObjects;
        s.object.reset();
    }
}

void World::compactUpdateLists() {
    // Reads the flag through the pointer, so this has to run before the behaviours are freed.
    auto dead = [](Behaviour* b) { return b->m_destroyed; };
    std::erase_if(m_updates, dead);
    std::erase_if(m_lateUpdates, dead);
    m_listsDirty = false;
}

// ---------------------------------------------------------------------------------------
// Frames

void World::step(float delta) {
    // The clock moves first, so everything in the frame works with the new time. Input is sampled
    // before any start or update can read it.
    m_clock.beginFrame(delta);

    m_phase = Phase::Input;
    m_input.sample();
    compactEnabledLists();
    m_services.pollAll(*this);

    m_phase = Phase::Start;
    runStarts();

    m_phase = Phase::Update;
    // Only runStarts adds to this list, so a behaviour enabled during this phase starts and gets
    // its first update in the next frame.
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        Behaviour* b = m_updates[i];
        if (b->m_enableDelivered) b->update(); // active and enabled, without touching the object
    }

    m_phase = Phase::Timed;
    m_scheduler.runDue(*this);

    m_phase = Phase::LateUpdate;
    for (std::size_t i = 0; i < m_lateUpdates.size(); ++i) {
        Behaviour* b = m_lateUpdates[i];
        if (b->m_enableDelivered) b->lateUpdate();
    }

    m_phase = Phase::EndOfFrame;
    m_scheduler.runEndOfFrame(*this);

    m_phase = Phase::Destroy;
    runDestructions();
    runSceneLoads();
    // Hooks run by the scene loads may have asked for more destructions; these are still carried
    // out in this frame.
    runDestructions();
    m_perception.endOfFrame(*this); // the view and the listener volume, as this frame leaves them

    m_phase = Phase::Idle;
    m_clock.endFrame();
}

void World::advance(float seconds, float delta) {
    // Rounded, because the quotient can fall just short of a whole number: 1 s in steps of 0.1f
    // gives about 9.9999999, which truncation would turn into 9 frames instead of 10.
    long frames = std::lround(static_cast<double>(seconds) / delta);
    for (long i = 0; i < frames && !m_quitRequested; ++i) step(delta);
}

// ---------------------------------------------------------------------------------------
// Scenes

void World::addScene(std::string name, std::function<void(World&)> build) {
    // Adding a name again replaces its builder but keeps its place in the order.
    if (!m_sceneBuilders.contains(name)) m_sceneOrder.push_back(name);
    m_sceneBuilders[std::move(name)] = std::move(build);
}

bool World::hasScene(std::string_view name) const {
    return m_sceneBuilders.find(name) != m_sceneBuilders.end();
}

// The first scene loaded that is still there: additive loads join beside it and never take its
// place, so unloading one of them never takes objects created at run time with it.
const std::string& World::activeScene() const {
    for (const Scene& s : m_loaded)
        if (s.id != 0) return s.name;
    return persistentSceneName;
}

int World::activeSceneId() const {
    for (const Scene& s : m_loaded)
        if (s.id != 0) return s.id;
    return 0;
}

bool World::isSceneLoaded(std::string_view name) const {
    return std::any_of(m_loaded.begin(), m_loaded.end(),
                       [&](const Scene& s) { return s.id != 0 && s.name == name; });
}

const char* World::phaseName(Phase phase) {
    switch (phase) {
    case Phase::Idle:
        return "between frames";
    case Phase::Input:
        return "input";
    case Phase::Start:
        return "start";
    case Phase::Update:
        return "update";
    case Phase::Timed:
        return "timed calls and routines";
    case Phase::LateUpdate:
        return "lateUpdate";
    case Phase::EndOfFrame:
        return "end of frame";
    case Phase::Destroy:
        return "destructions and scene loads";
    }
    return "?";
}

// Inside a frame a load now would free objects whose hooks may still be on the stack, so the
// load is taken as a loadScene: it happens at the end of this frame, and a guard says so.
bool World::loadSceneNow(const std::string& name, LoadMode mode) {
    if (m_phase != Phase::Idle) {
        guardFailed(fmt::format("loadSceneNow(\"{}\") was called inside a frame ({} phase); the scene "
                                "loads at the end of this frame instead",
                                name, phaseName(m_phase)),
                    "call loadScene or loadSceneAsync inside a frame; loadSceneNow is for program start "
                    "and tests");
        if (!hasScene(name)) {
            m_log.errorf("scene \"{}\" is not part of the level", name);
            return false;
        }
        loadScene(name, mode);
        return true;
    }
    return loadNow(name, mode);
}

bool World::loadNow(const std::string& name, LoadMode mode) {
    if (!hasScene(name)) {
        m_log.errorf("scene \"{}\" is not part of the level", name);
        return false;
    }
    performLoad(name, mode);
    return true;
}

void World::loadScene(const std::string& name, LoadMode mode) {
    // The name is not checked here; an unknown scene is reported when the load is carried out.
    m_pendingLoads.push_back({name, mode, 0, nullptr});
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(const std::string& name, LoadMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene = name;
    // With a `backgroundLoadFrames` of 3 the count starts at 2: the ends of two frames only raise
    // the progress, and the third loads the scene. Values of 0 and 1 both load at the next end of
    // frame.
    m_pendingLoads.push_back({name, mode, std::max(0, backgroundLoadFrames - 1), op});
    return op;
}

void World::unloadScene(const std::string& name) {
    m_pendingLoads.push_back({name, LoadMode::Additive, 0, nullptr, true});
}

void World::runSceneLoads() {
    if (m_pendingLoads.empty()) return;
    // The list is moved out first, so requests made by builders or hooks during these loads, and
    // those still counting down, wait for the next frame.
    auto pending = std::move(m_pendingLoads);
    m_pendingLoads.clear();
    for (auto& p : pending) {
        if (p.framesLeft > 0) {
            --p.framesLeft;
            if (p.operation) p.operation->progress = std::min(0.9f, p.operation->progress + 0.3f);
            m_pendingLoads.push_back(std::move(p));
            continue;
        }
        if (p.unload) {
            auto it = std::find_if(m_loaded.begin(), m_loaded.end(),
                                   [&](const Scene& s) { return s.id != 0 && s.name == p.scene; });
            if (it == m_loaded.end()) {
                m_log.warningf("unloadScene: \"{}\" is not loaded", p.scene);
                continue;
            }
            int id = it->id;
            // Taken off the list before the objects go, so their hooks no longer see this scene as
            // loaded. If a name is loaded twice, the earlier one is unloaded.
            m_loaded.erase(it);
            auto roots = m_roots;
            for (Object* r : roots)
                if (r->m_scene == id && resolve(r->id()) == r) destroyNow(*r);
            continue;
        }
        bool ok = loadNow(p.scene, p.mode);
        if (p.operation) {
            // A failed load counts as done as well, so whoever waits on `isDone` has to look at
            // `failed` too.
            p.operation->failed = !ok;
            p.operation->progress = 1;
            p.operation->isDone = true;
        }
    }
}

// The name must have a builder, which loadNow checks. A single load first destroys all roots
// outside scene 0, along with their children, and keeps the entry for scene 0 itself.
void World::performLoad(const std::string& name, LoadMode mode) {
    if (mode == LoadMode::Single) {
        auto roots = m_roots;
        for (Object* r : roots)
            if (r->m_scene != 0 && resolve(r->id()) == r) destroyNow(*r);
        std::erase_if(m_loaded, [](const Scene& s) { return s.id != 0; });
    }
    // Each load gets a number of its own, so two loads of the same scene can be told apart when
    // one is unloaded.
    int id = m_nextSceneId++;
    m_loaded.push_back({name, id});
    m_log.infof("Loaded scene {}", name);
    m_transcript.add("scene", name);
    int previous = std::exchange(m_buildingScene, id);
    {
        Construction scope(*this);
        m_sceneBuilders.find(name)->second(*this);
        // Restored while `scope` is still open, so roots created by whatever runs at its end are
        // no longer counted as part of the builder's work.
        m_buildingScene = previous;
    }
}

// ---------------------------------------------------------------------------------------
// Quitting

void World::shutdown() {
    if (m_shutDown) return;
    auto roots = m_roots;
    for (Object* r : roots) {
        // Collected before the first call, so a quit hook that changes the tree does not disturb
        // the walk.
        std::vector<Behaviour*> all;
        for (auto* b : r->getComponentsInChildren<Behaviour>(Inactive::Include)) all.push_back(b);
        for (auto* b : all)
            if (b->m_awoken) b->onApplicationQuit();
    }
    // Set after the quit hooks; from here on refreshActive and markActive leave every object
    // inactive.
    m_shutDown = true;
    // Read again, because the quit hooks may have added or removed roots.
    roots = m_roots;
    for (Object* r : roots)
        if (resolve(r->id()) == r) destroyNow(*r);
}

} // namespace engine
