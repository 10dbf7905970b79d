// Teleport receivers (lock-out, glide, the marker hook, the teleport button) and the headset
// pointers aiming at the input's pointer target.
#include "common/Fixture.h"
#include "engine/VrInput.h"

#include <glm/geometric.hpp>

using namespace engine;
using testing_support::EngineTest;
using testing_support::frame;

namespace {

// Marker logic as a game adds it beside a receiver.
class Marker : public Behaviour, public TeleportMarker {
    // Found by the receiver on its own object. It can refuse a teleport, and when it accepts one
    // it takes over the jump.
    ENGINE_BEHAVIOUR(Marker)
public:
    bool isOffered = true;
    std::vector<glm::vec3> jumps;
    bool offered() const override { return isOffered; }
    // Only notes the target and moves nothing, so a test can tell whether the receiver moved the
    // player itself.
    void jump(TeleportReceiver&, const glm::vec3& target) override { jumps.push_back(target); }
};

// Counts how often the teleport event is raised, whichever receiver raised it.
class Counter : public Behaviour {
    ENGINE_BEHAVIOUR(Counter)
public:
    int count = 0;
    void teleported() { ++count; }
};

class TeleportTest : public EngineTest {
protected:
    Object* player = nullptr;
    Counter* counter = nullptr;
    // The first call also makes the player and the one listener; later calls reuse them, so all
    // receivers of a test move the same player and count together. The event is a static member,
    // so one subscription covers them all.
    TeleportReceiver& receiver(glm::vec3 at, bool glide = false) {
        if (!player) {
            player = &world().createObject("Player");
            counter = &world().createObject("Listener").addComponent<Counter>();
            TeleportReceiver::teleported.subscribe(counter, &Counter::teleported);
        }
        Object& o = world().createObject("Point");
        o.transform().setPosition(at);
        // Gives the receiver a shape that a pointer can hit.
        o.addComponent<BoxCollider>();
        auto& r = o.addComponent<TeleportReceiver>();
        r.glidedObject = player;
        r.glide = glide;
        return r;
    }
};

TEST_F(TeleportTest, FirstTeleportProceedsThenOnePerLockOut) {
    auto& r = receiver({4, 0, 0});
    // Added to the height of the target: asking for y 0 puts the player at 1.5.
    r.heightOffset = 1.5f;
    EXPECT_TRUE(r.teleport({4, 0, 0})) << "no lock-out before the first";
    EXPECT_EQ(player->transform().position(), glm::vec3(4, 1.5f, 0));
    advance(0.25f);
    // Refused after 0.25 seconds and accepted after 0.5, so the default lock-out ends somewhere
    // between the two.
    EXPECT_FALSE(r.teleport({4, 0, 0}));
    advance(0.25f);
    EXPECT_TRUE(r.teleport({4, 0, 0}));
    // Three asks, one of them refused; a refused ask raises no event.
    EXPECT_EQ(counter->count, 2);
    auto& other = receiver({-4, 0, 0});
    EXPECT_TRUE(other.teleport({-4, 0, 0})) << "each receiver has its own lock-out";
}

TEST_F(TeleportTest, GlideIsLinearOverTheLockOutAndRaisesNothing) {
    auto& r = receiver({0, 0, 10}, true);
    // A glide lasts as long as the lock-out: ten units in one second, so z is about 2.5, 5 and 7.5
    // at the three checks.
    r.lockOut = 1;
    step();
    EXPECT_TRUE(r.teleport({0, 0, 10}));
    for (float at : {0.25f, 0.5f, 0.75f}) {
        advance(0.25f);
        // The tolerance is a little more than the distance covered in one frame, 10 / 60 or about
        // 0.17.
        EXPECT_NEAR(player->transform().position().z, at * 10, 0.2f) << at;
    }
    EXPECT_TRUE(r.gliding());
    // Brings the total to 1.05 seconds, just past the end, where the position must equal the
    // target without rounding.
    advance(0.3f);
    EXPECT_EQ(player->transform().position(), glm::vec3(0, 0, 10)) << "exactly on the target";
    EXPECT_FALSE(r.gliding());
    EXPECT_EQ(counter->count, 0);
}

TEST_F(TeleportTest, MarkerLogicDecidesAndJumpsBeforeTheEvent) {
    auto& r = receiver({2, 0, 2});
    auto& marker = r.gameObject().addComponent<Marker>();
    marker.isOffered = false;
    EXPECT_FALSE(r.teleport({2, 0, 2}));
    marker.isOffered = true;
    // Comes directly after the refusal with no time in between, so it would fail if the refused
    // ask had begun the lock-out.
    EXPECT_TRUE(r.teleport({2, 0, 2})) << "a refused ask does not start the lock-out";
    ASSERT_EQ(marker.jumps.size(), 1u);
    EXPECT_EQ(marker.jumps[0], glm::vec3(2, 0, 2));
    // With marker logic present the receiver leaves the player alone, yet it still raises the
    // event.
    EXPECT_EQ(player->transform().position(), glm::vec3(0, 0, 0)) << "the marker logic moves the player";
    EXPECT_EQ(counter->count, 1);
}

TEST_F(TeleportTest, HeldTeleportButtonOverTheReceiverTeleportsToThePointersHit) {
    auto& r = receiver({0, 0, 5});
    Object& hand = world().createObject("Hand");
    hand.addComponent<LaserPointer>();
    // Lets the pointer aim for a frame before the button goes down.
    step();
    world().input().setTeleport(true);
    step();
    // The box is one unit deep around z 5, so its near face lies at 4.5. The player goes to the
    // point that was hit, not to the receiver's own position.
    EXPECT_NEAR(glm::distance(player->transform().position(), glm::vec3(0, 0, 4.5f)), 0, 1e-4f)
        << "the near face of the marker's box";
    // A quarter turn points the hand along the x axis, away from the box, while the button stays
    // held.
    hand.transform().setEulerAngles({0, 90, 0});
    player->transform().setPosition({0, 0, 0});
    // One second is longer than the lock-out, so only the missing hit can keep the player in
    // place.
    advance(1);
    EXPECT_EQ(player->transform().position(), glm::vec3(0, 0, 0)) << "pointing elsewhere";
    EXPECT_EQ(counter->count, 1);
    (void)r;
}

TEST_F(TeleportTest, PointersAimAtTheInputsPointerTarget) {
    Object& desk = world().createObject("Desk");
    desk.transform().setPosition({5, 0, 5});
    // The box sits one unit above the desk's position, so a ray aimed at that position would pass
    // below it. The hit shows that pointers aim at the collider.
    desk.addComponent<BoxCollider>().center = {0, 1, 0};
    Object& hand = world().createObject("Hand");
    auto& laser = hand.addComponent<LaserPointer>();
    step();
    EXPECT_EQ(laser.hitObject(), nullptr) << "straight ahead is empty";
    // The hand is never turned in this test; the target alone makes its pointer hit the desk.
    world().input().setPointerTarget(desk.id());
    step();
    EXPECT_EQ(laser.hitObject(), &desk);
    world().input().setPointer({0, 0}); // a screen point clears the target
    step();
    EXPECT_EQ(laser.hitObject(), nullptr);
}

} // namespace
