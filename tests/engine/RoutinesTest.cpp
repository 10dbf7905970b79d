// Routines: when each wait resumes, stopping, and what happens to a waiting routine's frame
// when its owner goes away.
#include "common/Fixture.h"

#include <fmt/format.h>
#include <memory>

using namespace engine;
using testing_support::EngineTest;

namespace {

using Awaiter = decltype(engine::nextFrame());

// Counts destroyed routine frames across a test or table row. It is reset by hand because it lives
// outside the world.
int framesFreed = 0;
std::vector<std::string> notes; // outlives the walkers, some of which destroy themselves
// Lives in a routine's frame; counts that the frame was destroyed.
struct FrameGuard {
    std::unique_ptr<int> heap = std::make_unique<int>(1); // ASan reports it if the frame leaks
    ~FrameGuard() { ++framesFreed; }
};

// Starts a routine from its first update and offers one routine for each way of ending. Each holds
// a FrameGuard and notes its progress with the frame number, so a test can check both when it
// resumed and whether its frame was freed. A note of "never" marks code that must not be reached.
class Walker : public Behaviour {
    ENGINE_BEHAVIOUR(Walker)
public:
    // Filled in by the test's start callback. stopsItself reads it only after its first wait, when
    // startRoutine has returned and the id is stored.
    RoutineId self = 0;
    std::function<void(Walker&)> onFirstUpdate;
    bool gate = false;

    long frame() const { return gameObject().world().clock().frameCount(); }
    void note(const std::string& what) { notes.push_back(fmt::format("{}@{}", what, frame())); }
    void update() override {
        // The callback is taken out before it is called, so later updates find it empty and it
        // runs once.
        if (auto f = std::exchange(onFirstUpdate, nullptr)) f(*this);
    }

    // The awaiter is passed by value and so is kept in the routine's frame, where it stays alive
    // during the wait.
    Routine waitOnce(Awaiter wait) {
        FrameGuard guard;
        co_await wait;
        // The phase separates a resume at the end of a frame from one earlier in it, which the
        // frame number alone cannot show.
        note(gameObject().world().phase() == World::Phase::EndOfFrame ? "end-of-frame" : "timed");
    }
    Routine twoSteps() {
        FrameGuard guard;
        co_await nextFrame();
        note("first");
        // Long enough for the tests to stop the routine, or remove its owner, in the middle of
        // this wait.
        co_await waitSeconds(1.0f);
        note("never");
    }
    Routine stopsItself() {
        FrameGuard guard;
        co_await nextFrame();
        stopRoutine(self);
        note("after stop"); // runs on until the next suspension
        co_await nextFrame();
        note("never");
    }
    Routine deactivatesItself() {
        FrameGuard guard;
        co_await nextFrame();
        // Ends the routine just as stopRoutine does: the code up to the next wait still runs, and
        // that wait never resumes.
        gameObject().setActive(false);
        note("after deactivate");
        co_await nextFrame();
        note("never");
    }
    Routine destroysItself() {
        FrameGuard guard;
        co_await nextFrame();
        gameObject().destroy();
        // The destroyed object is removed after routines waiting for the end of the frame have
        // resumed, so this wait still returns while the next one does not.
        co_await endOfFrame(); // still alive in this frame
        note("end of last frame");
        co_await nextFrame();
        note("never");
    }
    Routine finishes() {
        FrameGuard guard;
        co_await nextFrame();
        note("done");
    }
};
class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        framesFreed = 0;
        notes.clear();
    }
    // A walker whose first update (frame 0) runs `begin`.
    Walker& walker(std::function<void(Walker&)> begin, Object* parent = nullptr) {
        auto& w = world().createObject("W", parent).addComponent<Walker>();
        w.onFirstUpdate = std::move(begin);
        return w;
    }
};

TEST_F(RoutineTest, EachWaitResumesInItsFrameAndPhase) {
    struct Case {
        const char* what;
        std::function<Awaiter(Walker&)> wait;
        std::string resumed;
    };
    // The routine starts in frame 0, and 30 frames for half a second means 60 frames per second.
    // Waits with nothing to wait for, such as 0 seconds or a condition already met, still take one
    // frame.
    const Case cases[] = {
        {"nextFrame", [](Walker&) { return nextFrame(); }, "timed@1"},
        {"endOfFrame", [](Walker&) { return endOfFrame(); }, "end-of-frame@0"},
        {"waitSeconds 0", [](Walker&) { return waitSeconds(0); }, "timed@1"},
        {"waitSeconds 0.5", [](Walker&) { return waitSeconds(0.5f); }, "timed@30"},
        {"waitSeconds 1", [](Walker&) { return waitSeconds(1.0f); }, "timed@60"},
        {"waitSecondsRealtime 0.5", [](Walker&) { return waitSecondsRealtime(0.5f); }, "timed@30"},
        {"waitUntil", [](Walker& w) { return waitUntil([&w] { return w.frame() >= 5; }); }, "timed@5"},
        {"waitWhile", [](Walker& w) { return waitWhile([&w] { return w.frame() < 5; }); }, "timed@5"},
        {"waitUntil already true", [](Walker&) { return waitUntil([] { return true; }); }, "timed@1"},
        {"waitWhile already false", [](Walker&) { return waitWhile([] { return false; }); }, "timed@1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the row a fresh world whose frame count starts at 0, as the expected frame numbers
        // require. The counters are cleared afterwards, so frames freed while the old world goes
        // away are not counted.
        engine::resetRun();
        framesFreed = 0;
        notes.clear();
        walker([&c](Walker& self) { self.startRoutine(self.waitOnce(c.wait(self))); });
        // The longest wait ends in frame 60, so 70 frames cover the whole table and would also
        // show an unwanted second resume.
        step(70);
        EXPECT_EQ(notes, std::vector<std::string>{c.resumed});
        EXPECT_EQ(framesFreed, 1);
        EXPECT_EQ(world().scheduler().liveRoutines(), 0u);
    }
}

TEST_F(RoutineTest, AFinishedRoutineIsNoLongerRunning) {
    auto& w = walker([](Walker& self) { self.self = self.startRoutine(self.finishes()); });
    // The first step runs frame 0, which starts the routine and leaves it waiting. The second runs
    // frame 1, in which it finishes.
    step();
    EXPECT_TRUE(w.isRunning(w.self));
    step();
    EXPECT_FALSE(w.isRunning(w.self));
    EXPECT_EQ(notes, std::vector<std::string>{"done@1"});
    EXPECT_EQ(framesFreed, 1);
}

TEST_F(RoutineTest, StoppingEndsTheRoutineAtItsNextSuspensionAndFreesItsFrame) {
    struct Case {
        const char* what;
        // A member pointer lets each row choose its routine, which is then called on the walker
        // created for that row.
        Routine (Walker::*routine)();
        // Null in the rows whose routine ends itself.
        std::function<void(Walker&)> afterFrame1; // from outside, between frames 1 and 2
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"stopRoutine from inside", &Walker::stopsItself, nullptr, {"after stop@1"}},
        {"deactivating its object from inside", &Walker::deactivatesItself, nullptr, {"after deactivate@1"}},
        {"destroying its object from inside", &Walker::destroysItself, nullptr, {"end of last frame@1"}},
        {"stopRoutine from outside",
         &Walker::twoSteps,
         [](Walker& w) { w.stopRoutine(w.self); },
         {"first@1"}},
        {"stopAllRoutines", &Walker::twoSteps, [](Walker& w) { w.stopAllRoutines(); }, {"first@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        framesFreed = 0;
        notes.clear();
        auto& w = walker([&c](Walker& self) { self.self = self.startRoutine((self.*c.routine)()); });
        // Runs frames 0 and 1, so the routine has started and passed its first wait.
        step(2);
        if (c.afterFrame1) c.afterFrame1(w);
        EXPECT_EQ(framesFreed, 1) << "freed as soon as it is stopped and suspended";
        // 80 more frames outlast the one-second wait of twoSteps, so a routine that was not really
        // stopped would write its "never" note.
        step(80);
        EXPECT_EQ(notes, c.expected);
        EXPECT_EQ(framesFreed, 1);
        EXPECT_EQ(world().scheduler().liveRoutines(), 0u);
    }
}

TEST_F(RoutineTest, DestroyingOrDeactivatingTheOwnerMidWaitFreesTheFrame) {
    struct Case {
        const char* what;
        std::function<void(Object& parent)> act;
        bool freedAtOnce; // deactivation is immediate, destruction waits for the end of the frame
    };
    const Case cases[] = {
        {"owner destroyed", [](Object& p) { p.child(0)->destroy(); }, false},
        {"parent destroyed", [](Object& p) { p.destroy(); }, false},
        {"owner deactivated", [](Object& p) { p.child(0)->setActive(false); }, true},
        {"parent deactivated", [](Object& p) { p.setActive(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::resetRun();
        framesFreed = 0;
        notes.clear();
        Object& parent = world().createObject("P");
        walker([](Walker& self) { self.startRoutine(self.twoSteps()); }, &parent);
        // Runs frames 0 to 4. The first note falls in frame 1 and the following wait lasts 60
        // frames more, so the routine is suspended in the middle of it.
        step(5); // now inside waitSeconds(1)
        ASSERT_EQ(notes, std::vector<std::string>{"first@1"});
        c.act(parent);
        EXPECT_EQ(framesFreed, c.freedAtOnce ? 1 : 0);
        // Completes the frame for the destroyed rows, whose routine is freed at its end. In the
        // deactivated rows the count must stay at 1, so nothing is freed twice.
        step();
        EXPECT_EQ(framesFreed, 1);
        if (c.freedAtOnce) {
            // One row switched off the parent and the other the child, so both are switched on
            // again. This is limited to the deactivated rows because after a destruction there is
            // no child left to reach.
            parent.setActive(true);
            parent.child(0)->setActive(true);
            // Two seconds are more than what was left of the wait, so a routine that had survived
            // would have resumed by now.
            advance(2.0f);
            EXPECT_EQ(notes, std::vector<std::string>{"first@1"}) << "reactivation does not resume it";
        }
        EXPECT_EQ(world().scheduler().liveRoutines(), 0u);
    }
}

} // namespace
