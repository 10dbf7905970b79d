// The services table (typed slots, defaults, poll order) and the registry of enabled components.
#include "common/Fixture.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Reachability.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Names in the order in which the services were polled; tests clear it before the frame they look
// at.
std::vector<std::string> polls;

// Its own interface, so it takes a slot of its own and replaces no default.
class Clockwork : public Service {
public:
    using ServiceInterface = Clockwork;
    static constexpr int pollOrder = 15; // between reachability (10) and physics (20)
    void poll(World&) override { polls.push_back("clockwork"); }
};

// Names no interface of its own and is therefore installed in the slot that Physics is found
// under. It forwards to the base poll, so collisions still work while it is counted.
class CountingPhysics : public ColliderPhysics {
public:
    using ColliderPhysics::ColliderPhysics;
    void poll(World& w) override {
        polls.push_back("physics");
        ColliderPhysics::poll(w);
    }
};

// Tracking is declared here once; the derived gears are listed under Gear, not under their own
// types.
class Gear : public Behaviour {
    ENGINE_BEHAVIOUR(Gear)
    ENGINE_TRACK_ENABLED(Gear)
};
class BigGear : public Gear {
    ENGINE_BEHAVIOUR(BigGear)
};
// Switches other gears while the list is walked.
class Meddler : public Gear {
    ENGINE_BEHAVIOUR(Meddler)
    ObjectRef toStop;
    ObjectRef toStart;
    // Either reference may be empty, in which case that half does nothing. The one to stop is
    // switched off before the other is switched on.
    void onEnable() override {
        if (auto* o = toStop.get()) o->setActive(false);
        if (auto* o = toStart.get()) o->setActive(true);
    }
};

// Walks the live list in its own order, so the results show the order of enabling.
std::vector<std::string> names(World& w) {
    std::vector<std::string> out;
    for (Gear* g : w.enabled<Gear>()) out.push_back(g->gameObject().name());
    return out;
}

using ServicesTest = EngineTest;

TEST_F(ServicesTest, DefaultsAreInstalledAndReplacedByInterface) {
    EXPECT_NE(world().service<Physics>(), nullptr);
    EXPECT_NE(world().service<Reachability>(), nullptr);
    EXPECT_EQ(world().service<AudioOutput>(), nullptr); // no default: headless runs make no sound
    EXPECT_EQ(world().service<Clockwork>(), nullptr);

    polls.clear();
    auto& mine = world().services().install(std::make_unique<CountingPhysics>(world()));
    // Installed after the physics but polled before it: the poll order decides, not the order of
    // installing.
    world().services().install(std::make_unique<Clockwork>());
    EXPECT_EQ(world().service<Physics>(), &mine); // found under its interface
    step();
    EXPECT_EQ(polls, (std::vector<std::string>{"clockwork", "physics"}));

    world().services().remove<Clockwork>();
    polls.clear();
    step();
    // Removing one service leaves the others polled as before.
    EXPECT_EQ(polls, std::vector<std::string>{"physics"});
}

TEST_F(ServicesTest, EnabledComponentsAreListedInEnableOrderUnderTheirTrackedBase) {
    Object& a = world().createObject("a");
    a.addComponent<Gear>();
    Object& b = world().createObject("b");
    b.addComponent<BigGear>();
    Object& c = world().createObject("c");
    // Switched off again right after it was added, so it must not be in the first list.
    c.addComponent<Gear>().setEnabled(false);
    EXPECT_EQ(names(world()), (std::vector<std::string>{"a", "b"}));

    // Switching off gives up the place in the list. On return "a" goes to the end, behind "c",
    // which was enabled in between.
    a.setActive(false);
    c.getComponent<Gear>()->setEnabled(true);
    a.setActive(true);
    EXPECT_EQ(names(world()), (std::vector<std::string>{"b", "c", "a"}));
    step(); // compaction keeps the order
    EXPECT_EQ(names(world()), (std::vector<std::string>{"b", "c", "a"}));
    world().destroy(b);
    step();
    EXPECT_EQ(names(world()), (std::vector<std::string>{"c", "a"}));
}

TEST_F(ServicesTest, WalkingTheListSurvivesHooksThatSwitchComponents) {
    Object& first = world().createObject("first");
    first.addComponent<Gear>();
    Object& late = world().createObject("late");
    late.addComponent<Gear>();
    late.setActive(false);
    Object& meddler = world().createObject("meddler");
    auto& m = meddler.addComponent<Meddler>();
    // Switched off before the references are set: the onEnable that matters is the one during the
    // walk, when both are filled.
    meddler.setActive(false);
    m.toStop = ObjectRef(&first);
    m.toStart = ObjectRef(&late);

    std::vector<std::string> seen;
    bool switched = false;
    for (Gear* g : world().enabled<Gear>()) {
        seen.push_back(g->gameObject().name());
        // Only the first visit switches anything. Both "meddler" and "late" are visited later in
        // the same walk and must not start it again.
        if (!switched) {
            switched = true;
            meddler.setActive(true); // lists itself, then its onEnable stops "first" and starts "late"
        }
    }
    // Entries added during the walk are still reached: "first" is visited and taken off during its
    // own visit, then come "meddler" and "late", in the order they were enabled.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "meddler", "late"}));
    EXPECT_EQ(names(world()), (std::vector<std::string>{"meddler", "late"}));
}

} // namespace
