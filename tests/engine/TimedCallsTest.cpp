// Timed calls: the frame they run in, repetition, cancelling by identity, and their owner's
// lifetime.
#include "common/Fixture.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Writes down the frames its calls ran in; `schedule` runs once, in its first update.
long ticksAnywhere = 0;

// The calls note the frame number, so tests compare whole frames instead of times.
class Timer : public Behaviour {
    ENGINE_BEHAVIOUR(Timer)
public:
    std::vector<long> ticks, tocks;
    std::function<void(Timer&)> schedule;
    // Counts in the static as well, because the vector goes away with the behaviour and some tests
    // destroy it before they look.
    void tick() {
        ++ticksAnywhere;
        ticks.push_back(gameObject().world().clock().frameCount());
    }
    void tock() { tocks.push_back(gameObject().world().clock().frameCount()); }
    // Schedules from inside a timed call, with no delay, to show that the new call does not run in
    // the same frame.
    void chain() {
        tick();
        invoke(&Timer::tock, 0.0f);
    }
    void update() override {
        // The function is taken out of the member before it is called, so later updates find it
        // empty and schedule nothing twice.
        if (auto s = std::exchange(schedule, nullptr)) s(*this);
    }
};
// Both ends are included: framesFrom(1, 60) has sixty entries.
std::vector<long> framesFrom(long first, long last) {
    std::vector<long> out;
    for (long f = first; f <= last; ++f) out.push_back(f);
    return out;
}

using TimedCallTest = EngineTest;

TEST_F(TimedCallTest, CallsRunOnTheFrameTheirDelayEnds) {
    struct Case {
        float delay;
        float rate;
        std::vector<long> frames; // within frames 0..60, scheduled in frame 0
    };
    // A frame lasts 1/60 second, and a delay that ends inside a frame waits for the next one: 0.02
    // seconds are 1.2 frames, so the call runs in frame 2. A delay of 0.1 with a rate of 0.25 is 6
    // frames and then every 15: 6, 21, 36, 51. With no delay and a rate of 0.5 the calls are due
    // at 0, 30 and 60; the first slips to frame 1, but the next stays at 30 and does not move to
    // 31.
    const Case cases[] = {
        {0.0f, 0.0f, {1}}, // never in the frame that scheduled it
        {0.01f, 0.0f, {1}},
        {1.0f / 60.0f, 0.0f, {1}},
        {0.02f, 0.0f, {2}},
        {0.5f, 0.0f, {30}},
        {1.0f, 0.0f, {60}},
        {0.1f, 0.25f, {6, 21, 36, 51}},
        {0.0f, 0.5f, {1, 30, 60}},               // repeats keep to the timeline they were scheduled on
        {0.0f, 1.0f / 60.0f, framesFrom(1, 60)}, // a rate of one frame runs every frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("delay {} rate {}", c.delay, c.rate));
        // Frame numbers have to start at 0 again for every case.
        engine::resetRun();
        auto& t = world().createObject("T").addComponent<Timer>();
        t.schedule = [&c](Timer& self) { self.invokeRepeating(&Timer::tick, c.delay, c.rate); };
        // Runs frames 0 to 60, so that a call due exactly after one second is still seen.
        step(61);
        EXPECT_EQ(t.ticks, c.frames);
    }
}

TEST_F(TimedCallTest, ACallScheduledByATimedCallWaitsForTheNextFrame) {
    auto& t = world().createObject("T").addComponent<Timer>();
    // The outer call runs in frame 1 and schedules tock there, which therefore runs in frame 2.
    t.schedule = [](Timer& self) { self.invoke(&Timer::chain, 0.0f); };
    step(4);
    EXPECT_EQ(t.ticks, std::vector<long>{1});
    EXPECT_EQ(t.tocks, std::vector<long>{2});
}

TEST_F(TimedCallTest, WorkScheduledBetweenFramesMayRunInTheNextFrame) {
    auto& t = world().createObject("T").addComponent<Timer>();
    // Uses up frames 0 and 1, so the next frame is number 2. A call made inside frame 2 would have
    // waited for 3; one made before it may run in it.
    step(2);
    t.invoke(&Timer::tick, 0.0f); // from outside any frame, as a test or program start does
    step();
    EXPECT_EQ(t.ticks, std::vector<long>{2});
}

TEST_F(TimedCallTest, CancelRemovesEveryPendingCallOfThatFunctionOnThatBehaviourOnly) {
    auto& a = world().createObject("A").addComponent<Timer>();
    auto& b = world().createObject("B").addComponent<Timer>();
    // Both behaviours get the same three calls, so whatever differs afterwards comes from the
    // cancelling on one of them.
    for (Timer* t : {&a, &b})
        t->schedule = [](Timer& self) {
            self.invokeRepeating(&Timer::tick, 0.1f, 0.1f);
            self.invoke(&Timer::tick, 0.2f);
            self.invoke(&Timer::tock, 0.2f);
        };
    // Frame 0 runs the updates that do the scheduling; before it there would be nothing to cancel.
    step();
    ASSERT_TRUE(a.isInvoking(&Timer::tick));
    // Removes the repeating call and the single one together, as both name the same function. The
    // tock on the same behaviour stays.
    a.cancelInvoke(&Timer::tick);
    EXPECT_FALSE(a.isInvoking(&Timer::tick));
    EXPECT_TRUE(a.isInvoking(&Timer::tock));
    advance(0.5f);
    EXPECT_TRUE(a.ticks.empty());
    EXPECT_EQ(a.tocks, std::vector<long>{12});
    // The repeating call gives 6, 12, 18, 24 and 30, and the single one adds another 12. Two calls
    // of one function due in the same frame both run.
    EXPECT_EQ(b.ticks, (std::vector<long>{6, 12, 12, 18, 24, 30}));
    EXPECT_FALSE(b.isInvoking(&Timer::tock));

    b.cancelAllInvokes();
    advance(0.5f);
    // Still the six from before, so the repeating call ended as well.
    EXPECT_EQ(b.ticks.size(), 6u);
}

TEST_F(TimedCallTest, CallsAreDroppedWhenTheirObjectOrAnAncestorGoesAway) {
    struct Case {
        const char* what;
        std::function<void(Object& parent, Object& child)> act;
        bool runs;
    };
    // Each case says what is done to the objects after scheduling and whether the call should
    // still run. The reactivated ones show that a dropped call does not come back with its object.
    const Case cases[] = {
        {"parent deactivated and reactivated",
         [](Object& p, Object&) {
             p.setActive(false);
             p.setActive(true);
         },
         false},
        {"own object deactivated and reactivated",
         [](Object&, Object& c) {
             c.setActive(false);
             c.setActive(true);
         },
         false},
        {"parent destroyed", [](Object& p, Object&) { p.destroy(); }, false},
        // Only the object's state matters, not the behaviour's enabled flag.
        {"behaviour disabled", [](Object&, Object& c) { c.getComponent<Timer>()->setEnabled(false); }, true},
        {"nothing", [](Object&, Object&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        // A plain static with no registered reset, so resetRun leaves it alone and each case
        // clears it by hand.
        ticksAnywhere = 0;
        Object& parent = world().createObject("P");
        Object& child = world().createObject("C", &parent);
        child.addComponent<Timer>().schedule = [](Timer& self) { self.invoke(&Timer::tick, 0.2f); };
        step();
        c.act(parent, child);
        // More than the 0.2 second delay, so a call that is still alive has run by now.
        advance(0.5f);
        EXPECT_EQ(ticksAnywhere, c.runs ? 1 : 0);
        // Zero in all cases: a call that ran is finished, and a dropped one must not stay behind
        // in the scheduler.
        EXPECT_EQ(world().scheduler().pendingCalls(), 0u);
    }
}

// A call made with WhenInactive::Keep runs while its object is inactive and survives
// deactivation; only destruction drops it.
TEST_F(TimedCallTest, CallsKeptWhileInactiveGoOnlyWithTheirObject) {
    struct Case {
        const char* what;
        bool hideBeforeScheduling;
        std::function<void(Object& parent, Object& child)> act;
        bool runs;
    };
    // The same acts as above with other outcomes: switching the object or its parent off no longer
    // stops the call, while destroying either still does, even when the object was inactive.
    const Case cases[] = {
        {"scheduled on an inactive object", true, [](Object&, Object&) {}, true},
        {"own object deactivated", false, [](Object&, Object& c) { c.setActive(false); }, true},
        {"parent deactivated and reactivated", false,
         [](Object& p, Object&) {
             p.setActive(false);
             p.setActive(true);
         },
         true},
        {"own object destroyed", false, [](Object&, Object& c) { c.destroy(); }, false},
        {"parent destroyed while inactive", true, [](Object& p, Object&) { p.destroy(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        ticksAnywhere = 0;
        Object& parent = world().createObject("P");
        Object& child = world().createObject("C", &parent);
        Timer& timer = child.addComponent<Timer>();
        if (c.hideBeforeScheduling) child.setActive(false);
        // Scheduled directly and not through update, which would not run on the object that was
        // switched off just before.
        timer.invoke(&Timer::tick, 0.2f, WhenInactive::Keep);
        c.act(parent, child);
        advance(0.5f);
        // Read from the static because in the destroyed cases the timer no longer exists.
        EXPECT_EQ(ticksAnywhere, c.runs ? 1 : 0);
        EXPECT_EQ(world().scheduler().pendingCalls(), 0u);
    }
}

} // namespace
