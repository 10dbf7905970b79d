// resetRun(): a fresh world and every registered static back to its start value.
#include "common/Fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

int visits = 0;
std::vector<std::string> visitors{"seed"};
// Puts both statics back when resetRun() runs; the two expectations on them right after the reset
// rest on this callback.
engine::StaticReset resetVisits([] {
    visits = 0;
    visitors = {"seed"};
});

// Leaves a call due in five seconds, so every started Visitor gives the reset a pending call to
// drop.
class Visitor : public Behaviour {
    ENGINE_BEHAVIOUR(Visitor)
public:
    void start() override {
        ++visits;
        visitors.push_back(gameObject().name());
        invoke(&Visitor::later, 5.0f);
    }
    void later() { ++visits; }
};
using RunTest = EngineTest;

TEST_F(RunTest, ResetRunStartsAFreshRun) {
    world().addScene("Hall", [](World& w) { w.createObject("Guest").addComponent<Visitor>(); });
    world().loadSceneNow("Hall");
    Object& keeper = world().createObject("Keeper");
    keeper.addComponent<Visitor>();
    world().dontDestroyOnLoad(keeper);
    // Scale and input are moved off their start values, or the checks after the reset would prove
    // nothing.
    world().clock().setTimeScale(2);
    world().input().setPrimary(true);
    step(3);
    // One start for Guest and one for Keeper; neither five-second call is due after three frames.
    ASSERT_EQ(visits, 2);
    engine::resetRun();
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(visitors, std::vector<std::string>{"seed"});
    EXPECT_EQ(world().objectCount(), 0u);
    EXPECT_EQ(world().find("Keeper"), nullptr);
    EXPECT_FALSE(world().hasScene("Hall"));
    EXPECT_TRUE(world().log().lines().empty());
    EXPECT_EQ(world().clock().frameCount(), 0);
    EXPECT_EQ(world().clock().timeScale(), 1.0f);
    EXPECT_EQ(world().scheduler().pendingCalls(), 0u);

    step();
    EXPECT_FALSE(world().input().primaryHeld());
    // Ten seconds outlast the five-second delay, so a call that survived the reset would raise
    // visits here.
    advance(10);
    EXPECT_EQ(visits, 0) << "nothing of the old run is left to run";
}

} // namespace
