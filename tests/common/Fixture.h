#pragma once
// Shared test fixtures: every test case starts as a fresh run, and time only moves when the
// test steps frames.
#include "engine/Engine.h"
#include "engine/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

constexpr float frame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::resetRun(); }
    void TearDown() override { engine::resetRun(); }

    engine::World& world() { return engine::World::instance(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world().step(frame);
    }
    // Steps until `seconds` of simulated time have passed.
    void advance(float seconds) { world().advance(seconds, frame); }
    // Steps until `done` holds, failing the test after `maxFrames` (a watchdog for routines
    // that never finish).
    template <class F> bool stepUntil(F done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step();
        }
        ADD_FAILURE() << "condition not reached within " << maxFrames << " frames";
        return false;
    }
    float now() const { return engine::World::instance().clock().time(); }
    // The texts of the transcript's lines on `channel`, in order.
    std::vector<std::string> lines(const std::string& channel) {
        std::vector<std::string> out;
        for (auto& l : world().transcript().lines())
            if (l.channel == channel) out.push_back(l.text);
        return out;
    }
    const engine::Log& log() { return world().log(); }
};

} // namespace testing_support
