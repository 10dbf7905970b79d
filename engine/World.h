#pragma once
// The world: every object, the frame loop, lookup, scenes, the clock, input, the log and the
// services. One world exists per run (World::instance()); resetRun() replaces it.
//
// A frame (step()) runs, in this order:
//   1. input is sampled and services are polled in their poll order (reachability verdicts
//      are delivered here, then trigger volumes report the colliders that entered them)
//   2. pending starts: start() of every behaviour enabled since, in the order they were
//      enabled; behaviours enabled during this phase start in it too
//   3. update() of every started, active and enabled behaviour, in start order
//   4. timed calls that are due (by due time, then by scheduling order), then routines that
//      are due (in the order they were started)
//   5. lateUpdate(), like update
//   6. routines waiting for the end of the frame
//   7. destructions take effect: onDisable and onDestroy, children with their parent; then
//      scene loads that are due replace or add scenes; then the transcript gets what changed in
//      the view and the listener volume (engine/Perception.h)
//   8. the clock advances by deltaTime
// Objects created during a frame get awake/onEnable at once and start in phase 2 of the next
// frame (or of this frame, if created in phase 2), so start always precedes the first update.
#include "engine/Clock.h"
#include "engine/Content.h"
#include "engine/Enabled.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Perception.h"
#include "engine/Scheduler.h"
#include "engine/Services.h"
#include "engine/Transcript.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioOutput;
class Material;

// A background scene load: done once the new scene has replaced (or joined) the old ones.
struct AsyncOperation {
    std::string scene;
    bool isDone = false;
    bool failed = false; // no scene of that name; isDone is set too, so pollers finish
    float progress = 0;
};

enum class LoadMode { Single, Additive };

// The screen the cameras draw on, in pixels (the window, or the headless runner's virtual one).
struct Screen {
    int width = 1920;
    int height = 1080;
    float uiScale = 1; // the learner's setting: screen-space canvases grow by it (engine/ui/Canvas.h)
};

class World {
public:
    static World& instance();
    static void resetInstance();

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects -------------------------------------------------------------------------
    // A new, active object (a root when parent is null) in the active scene.
    Object& createObject(std::string name, Object* parent = nullptr);
    // A copy of `original` and its subtree: names, tags, active flags, transforms and every
    // behaviour with its authored fields; references into the subtree point into the copy.
    // A root copy takes the original's world position and rotation. The copy's hooks run once
    // it is complete (if it is active).
    Object& instantiate(const Object& original, Object* parent = nullptr);
    void destroy(Object& object) { object.destroy(); }
    Object* resolve(ObjectId id) const;
    Behaviour* resolve(const BehaviourId& id) const;

    // Indexed lookups; only objects active in the hierarchy, earliest created first.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // Every object of that name, active or not (diagnostics, loaders).
    std::vector<Object*> findAllNamed(std::string_view name) const;
    // Scans every object: for rare calls, never per frame.
    template <class T> std::vector<T*> findObjectsOfType(Inactive inactive = Inactive::Skip) const {
        std::vector<T*> out;
        for (auto* r : m_roots) {
            auto part = r->getComponentsInChildren<T>(inactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    const std::vector<Object*>& roots() const { return m_roots; }
    std::size_t objectCount() const { return m_liveObjects; }
    // Keeps a root object (and its subtree) through scene replacements.
    void dontDestroyOnLoad(Object& object);

    // While a Construction is open, new root objects are held: they and their subtrees stay
    // inactive until the outermost Construction closes, then all count as active at once and
    // their hooks run in creation order (so an awake finds objects created after its own).
    // Scene builds run inside one; code that builds several objects should open one too.
    class Construction {
    public:
        explicit Construction(World& world) : m_world(world) { ++m_world.m_constructionDepth; }
        ~Construction() { m_world.endConstruction(); }
        Construction(const Construction&) = delete;
        Construction& operator=(const Construction&) = delete;

    private:
        World& m_world;
    };

    // --- frames --------------------------------------------------------------------------
    void step(float deltaSeconds);
    // Steps whole frames of `delta` until `seconds` have passed (rounded to the nearest frame).
    void advance(float seconds, float delta = 1.0f / 60.0f);
    Clock& clock() { return m_clock; }
    const Clock& clock() const { return m_clock; }
    Input& input() { return m_input; }
    const Input& input() const { return m_input; }
    Log& log() { return m_log; }
    // What the learner sees and hears (the runner prints it).
    Transcript& transcript() { return m_transcript; }
    // Object templates loadable by path ("help topics/NAME").
    Content& content() { return m_content; }
    Scheduler& scheduler() { return m_scheduler; }
    // The services (engine/Services.h); service<S>() is the installed one or null.
    Services& services() { return m_services; }
    template <class S> typename S::ServiceInterface* service() const { return m_services.find<S>(); }
    // The enabled components of a tracked type, in the order they were enabled (engine/Enabled.h).
    template <class T> EnabledView<T> enabled() const {
        std::size_t slot = detail::trackedSlot<T>();
        return EnabledView<T>(slot < m_enabled.size() ? &m_enabled[slot] : nullptr);
    }
    enum class Phase { Idle, Input, Start, Update, Timed, LateUpdate, EndOfFrame, Destroy };
    Phase phase() const { return m_phase; }
    // How log lines name a phase ("update", "between frames").
    static const char* phaseName(Phase phase);
    // The frame that work scheduled now counts as issued in: between frames (tests, program
    // start) that is the frame just ended, so the work may run in the next one.
    long issuingFrame() const {
        return m_phase == Phase::Idle ? m_clock.frameCount() - 1 : m_clock.frameCount();
    }

    // --- scenes --------------------------------------------------------------------------
    void addScene(std::string name, std::function<void(World&)> build);
    bool hasScene(std::string_view name) const;
    const std::vector<std::string>& sceneOrder() const { return m_sceneOrder; }
    // Loads now, without waiting for the end of a frame (program start, tests). Called inside a
    // frame (phase() is not Idle) it logs a warning and loads at the end of the frame, as
    // loadScene does. False (logged) when the level has no scene of that name.
    bool loadSceneNow(const std::string& name, LoadMode mode = LoadMode::Single);
    // Replaces (or adds to) the loaded scenes at the end of the current frame.
    void loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    // The same, completed over `backgroundLoadFrames` frames; poll the operation's isDone.
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    void unloadScene(const std::string& name); // at the end of the frame
    // The scene new objects join: the one a single load brought (additive loads join beside it
    // and do not replace it); if it is unloaded, the earliest loaded scene still there.
    const std::string& activeScene() const;
    bool isSceneLoaded(std::string_view name) const;
    int backgroundLoadFrames = 2;

    // The global audio listener volume (0 silent, 1 full); sources play through it.
    float audioListenerVolume = 1.0f;
    Screen screen;
    // The sky's material (see engine/Material.h); none draws no sky.
    std::shared_ptr<Material> skyMaterial;

    // --- quitting ------------------------------------------------------------------------
    void quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }
    // onApplicationQuit for every behaviour, then every object is destroyed.
    void shutdown();

    // --- engine internals (Object and Behaviour call these) ------------------------------
    void objectRenamed(Object& object, const std::string& oldName);
    void objectRetagged(Object& object, const std::string& oldTag);
    void refreshActive(Object& object);
    void attached(Object& object, Behaviour& behaviour);
    void behaviourEnabledChanged(Behaviour& behaviour);
    void requestDestroy(Object& object);
    void reparented(Object& object, Object* oldParent);

private:
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
    };
    struct PendingLoad {
        std::string scene;
        LoadMode mode;
        int framesLeft;
        std::shared_ptr<AsyncOperation> operation;
        bool unload = false;
    };
    struct Scene {
        std::string name;
        int id;
    };

    Object& newObject(std::string name, Object* parent);
    void endConstruction();
    void markActive(Object& object);
    void deliverEnableHooks(Object& object);
    void setActiveState(Object& object, bool active);
    void enableHooks(Behaviour& b);
    void disableHooks(Behaviour& b);
    void queueStart(Behaviour& b);
    void runStarts();
    void runDestructions();
    void destroyNow(Object& object);
    void runSceneLoads();
    bool loadNow(const std::string& name, LoadMode mode);
    void performLoad(const std::string& name, LoadMode mode);
    int activeSceneId() const;
    void index(Object& o);
    void unindex(Object& o);
    void compactUpdateLists();
    void listEnabled(Behaviour& b);
    void unlistEnabled(Behaviour& b);
    void compactEnabledLists();

    Clock m_clock;
    Input m_input;
    Log m_log;
    Transcript m_transcript;
    Perception m_perception;
    Content m_content{*this};
    Scheduler m_scheduler;
    Services m_services;
    Phase m_phase = Phase::Idle;

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::size_t m_liveObjects = 0;
    std::vector<Object*> m_roots;
    // Looked up by string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::vector<Object*>, NameHash, std::equal_to<>>;
    Index m_byName;
    Index m_byTag;
    std::uint64_t m_nextUid = 1;
    std::uint64_t m_nextCreationSerial = 1;

    std::vector<Behaviour*> m_startQueue;
    std::vector<Behaviour*> m_updates;
    std::vector<Behaviour*> m_lateUpdates;
    bool m_listsDirty = false;
    std::vector<std::vector<Behaviour*>> m_enabled; // by tracked slot; null: disabled since
    bool m_enabledDirty = false;
    std::vector<ObjectId> m_destroyQueue;

    int m_constructionDepth = 0;
    std::vector<ObjectId> m_held;

    std::map<std::string, std::function<void(World&)>, std::less<>> m_sceneBuilders;
    std::vector<std::string> m_sceneOrder;
    std::vector<Scene> m_loaded;
    int m_nextSceneId = 1;
    int m_buildingScene = 0;
    std::vector<PendingLoad> m_pendingLoads;
    bool m_quitRequested = false;
    bool m_shutDown = false;
};

// Shorthands for the running world.
inline World& world() { return World::instance(); }
inline Log& log() { return World::instance().log(); }
inline const Clock& clock() { return World::instance().clock(); }

} // namespace engine
