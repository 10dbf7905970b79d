// The frame order and the behaviour lifecycle, pinned down with a recording double.
#include "common/Fixture.h"

#include <functional>

using namespace engine;
using testing_support::EngineTest;

namespace {

// One log for all recorders, in call order, so that the order between objects can be compared as
// well as that within one.
std::vector<std::string> events;

// Writes an entry for each hook and can run an extra action in awake and update. The tests use
// those actions to create, destroy or schedule from inside a frame.
class Recorder : public Behaviour {
    ENGINE_BEHAVIOUR(Recorder)
public:
    // Both actions are empty unless a test sets them, and each hook checks before calling.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    void note(const std::string& hook) { events.push_back(gameObject().name() + ":" + hook); }
    void awake() override {
        // The entry is written before the action runs, so whatever the action causes appears after
        // it in the log.
        note("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void timed() { note("timed"); }
    // A coroutine with two pauses, each followed by an entry that shows when it was resumed. The
    // part before the first pause runs inside startRoutine(), so the log has it in the middle of
    // update.
    Routine routine() {
        note("routine-begin");
        co_await nextFrame();
        note("routine-nextFrame");
        co_await endOfFrame();
        note("routine-endOfFrame");
    }
};
class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        events.clear();
    }
    // Empties the log as it returns it, so the expected lists hold only what came after the
    // previous check.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

TEST_F(LifecycleTest, FrameRunsItsPhasesInTheDocumentedOrder) {
    Object& a = world().createObject("A");
    auto& r = a.addComponent<Recorder>();
    // Adding a behaviour to an active object wakes and enables it at once; start waits for the
    // next frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"A:awake", "A:onEnable"}));

    r.onUpdate = [](Recorder& self) {
        // Makes the action run in the first frame only, so the second frame shows the delayed work
        // and no new scheduling.
        self.onUpdate = nullptr;
        // A delay of zero still does not mean this frame: the first list has no timed entry, and
        // the second has it just after update.
        self.invoke(&Recorder::timed, 0.0f);
        self.startRoutine(self.routine());
    };
    step(); // start, update (schedules), lateUpdate
    EXPECT_EQ(take(), (std::vector<std::string>{"A:start", "A:update", "A:routine-begin", "A:lateUpdate"}));
    step(); // the timed call and the routine resume after update, before lateUpdate
    EXPECT_EQ(take(), (std::vector<std::string>{"A:update", "A:timed", "A:routine-nextFrame", "A:lateUpdate",
                                                "A:routine-endOfFrame"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstFrame) {
    Object& a = world().createObject("A");
    a.addComponent<Recorder>().onUpdate = [](Recorder& self) {
        self.onUpdate = nullptr;
        // The new object is added while the frame is going through its updates. It gets no update
        // in this frame, and its start comes at the beginning of the next, ahead of A's update.
        self.gameObject().world().createObject("B").addComponent<Recorder>();
    };
    step();
    // Drops the first frame's entries, since only the next frame is compared.
    take();
    step();
    EXPECT_EQ(take(),
              (std::vector<std::string>{"B:start", "A:update", "B:update", "A:lateUpdate", "B:lateUpdate"}));
}

TEST_F(LifecycleTest, CreationHooksOfANewObjectRunInsideTheCallThatMadeIt) {
    Object& a = world().createObject("A");
    a.addComponent<Recorder>().onUpdate = [](Recorder& self) {
        self.onUpdate = nullptr;
        self.gameObject().world().createObject("B").addComponent<Recorder>();
        // A marker in the log: B's awake and onEnable stand before it, so they ran inside the call
        // and not at some later point in the frame.
        events.push_back("after create");
    };
    take();
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"A:start", "A:update", "B:awake", "B:onEnable",
                                                "after create", "A:lateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationAndReactivationRunEnableHooksButStartOnlyOnce) {
    Object& parent = world().createObject("P");
    Object& child = world().createObject("C", &parent);
    parent.addComponent<Recorder>();
    child.addComponent<Recorder>();
    step();
    take();
    // The hooks run inside this call, parent before child, although only the parent was switched.
    // The child keeps its own active flag and is inactive only through the parent.
    parent.setActive(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"P:onDisable", "C:onDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    step();
    EXPECT_TRUE(take().empty()) << "inactive objects get no frames";
    parent.setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"P:onEnable", "C:onEnable"}));
    step();
    // No start entries this time: both had started before they were deactivated.
    EXPECT_EQ(take(), (std::vector<std::string>{"P:update", "C:update", "P:lateUpdate", "C:lateUpdate"}));
}

TEST_F(LifecycleTest, AwakeWaitsForTheFirstActivation) {
    Object& o = world().createObject("O");
    // Switched off before the behaviour is added, because on an active object awake would run at
    // once.
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    EXPECT_TRUE(take().empty());
    r.setEnabled(false);
    o.setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"O:awake"})) << "awake runs even for a disabled behaviour";
    step();
    EXPECT_TRUE(take().empty()) << "a disabled behaviour does not start";
    // onEnable runs for the first time here, long after awake. The step that follows supplies
    // start and both updates, and the list takes them together.
    r.setEnabled(true);
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"O:onEnable", "O:start", "O:update", "O:lateUpdate"}));
}

TEST_F(LifecycleTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    Object& a = world().createObject("A");
    auto& killer = a.addComponent<Recorder>();
    Object& victim = world().createObject("V");
    Object& grandchild = world().createObject("G", &victim);
    victim.addComponent<Recorder>();
    grandchild.addComponent<Recorder>();
    // The id is taken now because the reference to V dangles once the frame has ended, while an id
    // can still be looked up and then gives null.
    ObjectId vid = victim.id();
    killer.onUpdate = [vid](Recorder& self) {
        self.onUpdate = nullptr;
        auto& w = self.gameObject().world();
        w.resolve(vid)->destroy();
        events.push_back(w.find("V") ? "V still findable" : "V gone");
    };
    take();
    step();
    // After destroy() both V and G still get this frame's update and lateUpdate, and V can still
    // be found. At the end every onDisable comes before the first onDestroy, parent before child
    // each time.
    EXPECT_EQ(take(), (std::vector<std::string>{"A:start", "V:start", "G:start", "A:update",
                                                "V still findable", "V:update", "G:update", "A:lateUpdate",
                                                "V:lateUpdate", "G:lateUpdate", "V:onDisable", "G:onDisable",
                                                "V:onDestroy", "G:onDestroy"}));
    EXPECT_EQ(world().resolve(vid), nullptr);
    EXPECT_EQ(world().find("G"), nullptr);
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"A:update", "A:lateUpdate"}));
}

TEST_F(LifecycleTest, ObjectsBuiltInAConstructionComeAliveTogether) {
    {
        // The inner block is what ends the construction: its closing brace releases the held
        // objects, so the hooks are checked after it.
        World::Construction scope(world());
        Object& root = world().createObject("R");
        root.addComponent<Recorder>();
        Object& child = world().createObject("K", &root);
        child.addComponent<Recorder>();
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(world().find("R"), nullptr) << "held objects are not active yet";
    }
    // Released in the order of creation, with each object's awake and onEnable together before the
    // next object wakes.
    EXPECT_EQ(take(), (std::vector<std::string>{"R:awake", "R:onEnable", "K:awake", "K:onEnable"}));
}

TEST_F(LifecycleTest, AnAwakeFindsObjectsBuiltAfterItInTheSameConstruction) {
    Object* foundByName = nullptr;
    Object* foundByTag = nullptr;
    {
        World::Construction scope(world());
        auto& first = world().createObject("First").addComponent<Recorder>();
        // Setting the action after the behaviour was added works only because the construction
        // holds awake back. Outside one, awake would already have run.
        first.onAwake = [&](Recorder&) {
            foundByName = world().find("Later");
            foundByTag = world().findWithTag("MainCamera");
        };
        Object& later = world().createObject("Later");
        later.setTag("MainCamera");
        later.addComponent<Recorder>();
        // An inactive object in the same construction, to show that the release does not wake it:
        // the list below has no entry for it.
        Object& off = world().createObject("Off");
        off.setActive(false);
        off.addComponent<Recorder>();
    }
    // Checked first because the comparison after it would also pass if both lookups had found
    // nothing.
    EXPECT_NE(foundByName, nullptr);
    EXPECT_EQ(foundByTag, foundByName);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"First:awake", "First:onEnable", "Later:awake", "Later:onEnable"}));
}

TEST_F(LifecycleTest, TimedCallsAndRoutinesStopWithTheirObject) {
    Object& o = world().createObject("O");
    auto& r = o.addComponent<Recorder>();
    step();
    take();
    r.invoke(&Recorder::timed, 0.1f);
    r.startRoutine(r.routine());
    // Deactivating drops the waiting call and the paused routine, and activating again does not
    // bring them back. The half second that follows is well past the delay of 0.1.
    o.setActive(false);
    o.setActive(true);
    advance(0.5f);
    auto e = take();
    // Only these entries are counted because the log also holds hooks and one set of updates for
    // every frame that advance() runs. The routine's first entry is there too, written before the
    // object was switched off.
    EXPECT_EQ(std::count(e.begin(), e.end(), "O:timed"), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), "O:routine-nextFrame"), 0);
    EXPECT_EQ(world().scheduler().liveRoutines(), 0u);

    r.invoke(&Recorder::timed, 0.1f);
    r.startRoutine(r.routine());
    // The same check for destruction, which takes effect at the end of the step. The scheduler
    // must then hold nothing that could call into the freed behaviour.
    o.destroy();
    step();
    EXPECT_EQ(world().scheduler().pendingCalls(), 0u);
    EXPECT_EQ(world().scheduler().liveRoutines(), 0u);
}

} // namespace
