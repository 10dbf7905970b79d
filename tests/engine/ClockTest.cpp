// The frame clock: time and deltaTime as behaviours see them, smoothing, and time scale.
#include "common/Fixture.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;
using testing_support::frame;

namespace {

// Reads the clock in update; in its first update starts a scaled timed call and an unscaled
// wait of half a second.
class Stopwatch : public Behaviour {
    ENGINE_BEHAVIOUR(Stopwatch)
public:
    std::vector<float> times, deltas;
    // Frame numbers at which the two waits ended; -1 means that the wait has not ended.
    long invoked = -1, realtime = -1;
    void update() override {
        const Clock& c = gameObject().world().clock();
        // The empty list marks the first update, so the sample must be added after this test. Both
        // waits then start in frame 0 and their frame numbers can be compared directly.
        if (times.empty()) {
            invoke(&Stopwatch::onInvoke, 0.5f);
            startRoutine(afterRealtime());
        }
        times.push_back(c.time());
        deltas.push_back(c.deltaTime());
    }
    void onInvoke() { invoked = gameObject().world().clock().frameCount(); }
    Routine afterRealtime() {
        co_await waitSecondsRealtime(0.5f);
        realtime = gameObject().world().clock().frameCount();
    }
};
using ClockTest = EngineTest;

TEST_F(ClockTest, TimeIsTheStartOfTheFrameAndAdvancesByDeltaTime) {
    auto& s = world().createObject("S").addComponent<Stopwatch>();
    step(3);
    EXPECT_EQ(s.times, (std::vector<float>{0.0f, frame, 2 * frame}));
    EXPECT_EQ(s.deltas, (std::vector<float>{frame, frame, frame}));
    // A longer fourth frame: its update still sees the time at its start, while the clock read
    // after the step already includes the 0.1 s.
    world().step(0.1f);
    EXPECT_FLOAT_EQ(s.deltas.back(), 0.1f);
    EXPECT_FLOAT_EQ(world().clock().time(), 3 * frame + 0.1f);
    EXPECT_EQ(world().clock().frameCount(), 4);

    // An hour at 60 frames per second does not drift.
    advance(3600.0f);
    EXPECT_NEAR(world().clock().timeExact(), 3600.0 + 3 * frame + 0.1, 1e-3);
}

TEST_F(ClockTest, SmoothDeltaTimeFollowsAChangeOfDeltaGradually) {
    step(10);
    EXPECT_FLOAT_EQ(world().clock().smoothDeltaTime(), frame);
    float previous = frame;
    // Each step closes a fifth of the gap to the new delta. After five steps 0.8^5, about 0.33 of
    // the gap, remains, so the value has gone from 0.0167 to about 0.0727.
    for (int i = 0; i < 5; ++i) {
        world().step(0.1f);
        float smooth = world().clock().smoothDeltaTime();
        EXPECT_GT(smooth, previous);
        EXPECT_LT(smooth, 0.1f);
        previous = smooth;
    }
    EXPECT_NEAR(world().clock().smoothDeltaTime(), frame + (0.1f - frame) * (1 - std::pow(0.8f, 5.0f)), 1e-6);
    for (int i = 0; i < 100; ++i) world().step(0.1f);
    EXPECT_NEAR(world().clock().smoothDeltaTime(), 0.1f, 1e-5);
}

TEST_F(ClockTest, TimeScaleScalesTimeAndScaledWaitsButNotRealtimeWaits) {
    struct Case {
        float scale;
        long invokedAt; // -1: never
        long realtimeAt;
    };
    // The scaled wait needs 0.5 s of game time: 30 frames at scale 1, 60 at half speed and 15 at
    // double. At 0 or below game time stands still and it never ends, while the realtime wait
    // takes 30 frames in each case.
    const Case cases[] = {{1.0f, 30, 30}, {0.5f, 60, 30}, {2.0f, 15, 30}, {0.0f, -1, 30}, {-1.0f, -1, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("time scale {}", c.scale));
        engine::resetRun();
        // Set after the reset and before the first step, so that the whole run of this case has
        // one scale.
        world().clock().setTimeScale(c.scale);
        auto& s = world().createObject("S").addComponent<Stopwatch>();
        // 120 frames are 2 s of real time, twice what the slowest wait that ends needs.
        step(120);
        // A negative scale is taken as 0: time stops but does not run backwards.
        const float scale = std::max(c.scale, 0.0f);
        EXPECT_FLOAT_EQ(world().clock().timeScale(), scale);
        EXPECT_FLOAT_EQ(world().clock().deltaTime(), frame * scale);
        EXPECT_FLOAT_EQ(world().clock().unscaledDeltaTime(), frame);
        EXPECT_NEAR(world().clock().time(), 2.0f * scale, 1e-4);
        EXPECT_NEAR(world().clock().unscaledTime(), 2.0f, 1e-4);
        EXPECT_EQ(s.invoked, c.invokedAt);
        EXPECT_EQ(s.realtime, c.realtimeAt);
    }
}

} // namespace
