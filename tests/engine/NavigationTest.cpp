// Navigation agents on the engine's flat ground: walking at the authored speed in a straight
// line at the agent's own height, stopping short, warping and stopping.
#include "engine/Navigation.h"

#include "common/Fixture.h"

#include <glm/geometric.hpp>

using namespace engine;
using testing_support::EngineTest;
using testing_support::frame;

namespace {

// Supplies a walker placed at a given position with a given speed. The tests step once before
// giving it a destination, so the agent has started by then.
class NavigationTest : public EngineTest {
protected:
    NavigationAgent& agent(glm::vec3 at, float speed) {
        Object& o = world().createObject("Walker");
        o.transform().setPosition(at);
        auto& a = o.addComponent<NavigationAgent>();
        a.speed = speed;
        return a;
    }
};

TEST_F(NavigationTest, AgentWalksStraightAtItsSpeedAndOwnHeight) {
    auto& a = agent({0, 1, 0}, 2);
    step(); // started
    // The target's height of 0 is replaced by the agent's height of 1. The way is then (6, 0, 8),
    // which is 10 long.
    ASSERT_TRUE(a.setDestination({6, 0, 8}));
    EXPECT_EQ(a.destination(), glm::vec3(6, 1, 8)) << "the floor is at the agent's height";
    EXPECT_NEAR(a.remainingDistance(), 10, 1e-4f);
    // 2.5 seconds at speed 2 cover 5 of the 10 units, which is the midpoint (3, 1, 4). The
    // tolerance leaves room for about one frame of walking.
    advance(2.5f);
    EXPECT_NEAR(glm::distance(a.transform().position(), glm::vec3(3, 1, 4)), 0, 0.05f);
    EXPECT_TRUE(a.hasPath());
    // 5.5 seconds in total would cover 11 units, so the exact comparison also shows that the agent
    // does not overshoot.
    advance(3);
    EXPECT_EQ(a.transform().position(), glm::vec3(6, 1, 8));
    EXPECT_FALSE(a.hasPath()) << "arrived";
}

TEST_F(NavigationTest, AgentStopsShortWarpsAndStops) {
    auto& a = agent({0, 0, 0}, 10);
    a.stoppingDistance = 1;
    step();
    a.setDestination({0, 0, 5});
    // One second at speed 10 is enough for the whole way, so the agent halts at 4 because of the
    // stopping distance of 1 and not for lack of time.
    advance(1);
    EXPECT_NEAR(a.transform().position().z, 4, 1e-4f);
    EXPECT_FALSE(a.hasPath());

    a.setDestination({0, 0, -10});
    // Lets the agent walk for one frame, so that stop interrupts a path already under way.
    step();
    a.stop();
    glm::vec3 stood = a.transform().position();
    advance(1);
    EXPECT_EQ(a.transform().position(), stood) << "stop drops the path";

    a.setDestination({20, 0, 0});
    a.warp({-3, 0, 2});
    step();
    EXPECT_EQ(a.transform().position(), glm::vec3(-3, 0, 2)) << "a warp drops the path too";

    world().services().remove<Navigation>();
    EXPECT_FALSE(a.setDestination({1, 0, 1})) << "no service, no path";
}

} // namespace
