// Ray casts and trigger volumes.
#include "engine/Physics.h"

#include "common/Fixture.h"

#include <glm/gtc/quaternion.hpp>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Places named objects and turns ray hits into lists of names, so that a test can compare which
// objects were hit and in what order with one expression.
class PhysicsTest : public EngineTest {
protected:
    // Dereferences the service directly, so it must be registered in the world for these tests.
    Physics& physics() { return *world().service<engine::Physics>(); }
    Object& at(const std::string& name, glm::vec3 pos) {
        Object& o = world().createObject(name);
        o.transform().setPosition(pos);
        return o;
    }
    // Keeps the order of raycastAll, which the tests rely on to check nearest first.
    std::vector<std::string> namesAlong(const Ray& ray, float maxDistance = unlimited) {
        std::vector<std::string> out;
        for (auto& h : physics().raycastAll(ray, maxDistance)) out.push_back(h.object().name());
        return out;
    }
};

// The direction has length 1 and starts at the origin, so a hit distance equals the z coordinate
// of the surface that was hit.
const Ray forwardFromOrigin{{0, 0, 0}, {0, 0, 1}};

TEST_F(PhysicsTest, RayHitsEveryShapeNearestFirstAtItsSurface) {
    // The shapes are created out of distance order, so a result in creation order would fail the
    // checks below.
    at("capsule", {0, 0, 20}).addComponent<CapsuleCollider>(); // radius 0.5, height 2, along y
    at("box", {0, 0, 5}).addComponent<BoxCollider>();          // 1 x 1 x 1
    at("mesh", {0, 0, 15}).addComponent<MeshCollider>().size = {2, 2, 4};
    at("sphere", {0, 0, 10}).addComponent<SphereCollider>().radius = 1;

    auto hits = physics().raycastAll(forwardFromOrigin);
    ASSERT_EQ(hits.size(), 4u);
    struct Expect {
        const char* name;
        float distance;
    };
    // Each distance is the centre minus the half depth along z: 5 - 0.5 for the box, 10 - 1 for
    // the sphere, 15 - 2 for the mesh and 20 - 0.5 for the capsule.
    const Expect expected[] = {{"box", 4.5f}, {"sphere", 9}, {"mesh", 13}, {"capsule", 19.5f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].object().name(), expected[i].name);
        EXPECT_NEAR(hits[i].distance, expected[i].distance, 1e-4f) << expected[i].name;
        // The normal points back towards the start of the ray, against its direction.
        EXPECT_NEAR(hits[i].normal.z, -1, 1e-4f) << expected[i].name;
    }
    auto nearest = physics().raycast(forwardFromOrigin);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->object().name(), "box");
    // The limit applies to the surface, not the centre: the sphere is centred at 10 but is first
    // touched at 9, within 9.5.
    EXPECT_EQ(namesAlong(forwardFromOrigin, 9.5f), (std::vector<std::string>{"box", "sphere"}));
}

TEST_F(PhysicsTest, RayLengthIsUnlimitedByDefault) {
    at("far", {0, 0, 1e6f}).addComponent<BoxCollider>();
    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"far"}));
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOfActiveObjectsAreHit) {
    Object& parent = at("parent", {0, 0, 0});
    Object& child = world().createObject("child", &parent);
    child.transform().setPosition({0, 0, 3});
    child.addComponent<BoxCollider>();
    auto& box = at("box", {0, 0, 6}).addComponent<BoxCollider>();

    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"child", "box"}));
    // The two objects drop out for different reasons, box through its disabled collider and child
    // through its inactive parent. Both must come back when that is undone.
    box.setEnabled(false);
    parent.setActive(false);
    EXPECT_TRUE(namesAlong(forwardFromOrigin).empty());
    box.setEnabled(true);
    parent.setActive(true);
    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"child", "box"}));
    // The step is needed because the destruction waits for the end of the frame.
    child.destroy();
    step();
    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"box"}));
}

TEST_F(PhysicsTest, RayStartingInsideAShapeDoesNotHitIt) {
    // This box reaches from -2 to 2 and so contains the origin. Neither its near side nor the far
    // side where the ray leaves counts as a hit.
    at("around", {0, 0, 0}).addComponent<BoxCollider>().size = {4, 4, 4};
    at("ahead", {0, 0, 8}).addComponent<SphereCollider>();
    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"ahead"}));
}

TEST_F(PhysicsTest, LayersAndTriggersCanBeLeftOut) {
    Object& ignored = at("ignored", {0, 0, 2});
    ignored.layer = layers::IgnoreRaycast;
    ignored.addComponent<BoxCollider>();
    at("trigger", {0, 0, 4}).addComponent<BoxCollider>().isTrigger = true;
    at("solid", {0, 0, 6}).addComponent<BoxCollider>();

    // With the default arguments triggers are hit, while the IgnoreRaycast layer is left out.
    EXPECT_EQ(namesAlong(forwardFromOrigin), (std::vector<std::string>{"trigger", "solid"}));
    auto solidOnly =
        physics().raycast(forwardFromOrigin, unlimited, defaultRaycastLayers, TriggerHits::Ignore);
    ASSERT_TRUE(solidOnly);
    EXPECT_EQ(solidOnly->object().name(), "solid");
    // Passing all layers brings the ignored box back, and triggers still count by default, which
    // makes three.
    auto everything = physics().raycastAll(forwardFromOrigin, unlimited, allLayers);
    EXPECT_EQ(everything.size(), 3u);
}

TEST_F(PhysicsTest, ShapesFollowRotationAndScale) {
    Object& box = at("box", {0, 0, 10});
    box.addComponent<BoxCollider>().size = {1, 1, 2};
    // Collider size and object scale multiply: 2 times 2 gives a depth of 4, so the near face is
    // at 10 - 2 = 8.
    box.transform().setLocalScale({1, 1, 2}); // 4 deep
    auto hit = physics().raycast(forwardFromOrigin);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8, 1e-4f);

    // The quarter turn brings the box's x side, which is 1 wide, in line with the ray. The near
    // face moves to 10 - 0.5 = 9.5.
    box.transform().setEulerAngles({0, 90, 0}); // now 1 deep along z
    hit = physics().raycast(forwardFromOrigin);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);

    // A capsule lying along x, seen from the side, and missed past its end.
    Object& cap = at("cap", {0, 5, 10});
    // With height 4 along x the capsule reaches from -2 to 2, rounded ends included. The ray at
    // 1.4 meets it and the one at 2.6 passes by. Both run at height 5, well above the box.
    auto& c = cap.addComponent<CapsuleCollider>();
    c.direction = CapsuleCollider::X;
    c.height = 4;
    EXPECT_TRUE(physics().raycast({{1.4f, 5, 0}, {0, 0, 1}}));
    EXPECT_FALSE(physics().raycast({{2.6f, 5, 0}, {0, 0, 1}}));
}

TEST_F(PhysicsTest, OverlapTestsAgreeWithGeometry) {
    WorldShape unitBox;
    unitBox.halfExtents = {0.5f, 0.5f, 0.5f};
    auto box = [&](glm::vec3 c, float yawDegrees) {
        WorldShape s = unitBox;
        s.center = c;
        s.rotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
        return s;
    };
    // A sphere is expressed as a capsule whose two end points coincide, leaving just the radius
    // around one point.
    auto sphere = [](glm::vec3 c, float r) {
        WorldShape s;
        s.kind = WorldShape::Kind::Capsule;
        s.center = s.a = s.b = c;
        s.radius = r;
        return s;
    };
    struct Case {
        const char* what;
        WorldShape a, b;
        bool overlap;
    };
    // The turned box touches while the distance is below 0.5 + 0.707 = 1.207, which lies between
    // 1.15 and 1.25. For the corner rows, a centre at 0.75 is 0.25 off on each axis, about 0.433
    // from the corner and within the radius of 0.5, while 0.9 gives about 0.693 and misses.
    const Case cases[] = {
        {"boxes apart", box({0, 0, 0}, 0), box({1.1f, 0, 0}, 0), false},
        {"boxes touching", box({0, 0, 0}, 0), box({0.99f, 0, 0}, 0), true},
        // Turned 45 degrees, the second box reaches 0.707 towards the first.
        {"turned box reaches", box({0, 0, 0}, 0), box({1.15f, 0, 0}, 45), true},
        {"turned box short", box({0, 0, 0}, 0), box({1.25f, 0, 0}, 45), false},
        {"sphere at a box corner", box({0, 0, 0}, 0), sphere({0.75f, 0.75f, 0.75f}, 0.5f), true},
        {"sphere off a box corner", box({0, 0, 0}, 0), sphere({0.9f, 0.9f, 0.9f}, 0.5f), false},
        {"spheres", sphere({0, 0, 0}, 1), sphere({1.9f, 0, 0}, 1), true},
        {"spheres apart", sphere({0, 0, 0}, 1), sphere({2.1f, 0, 0}, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlaps(c.a, c.b), c.overlap) << c.what;
        // The arguments may be of different kinds, so the answer is checked in both orders.
        EXPECT_EQ(overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

// Sits on the trigger's object and keeps the name of each object reported to it, so repeated
// entries show up as repeated names.
class EntryRecorder : public Behaviour {
    ENGINE_BEHAVIOUR(EntryRecorder)
public:
    std::vector<std::string> entered;
    void onTriggerEnter(Object& other) override { entered.push_back(other.name()); }
};
TEST_F(PhysicsTest, TriggerReportsEachEntryOnceUntilTheColliderLeaves) {
    Object& zone = at("zone", {0, 0, 0});
    zone.addComponent<BoxCollider>().isTrigger = true;
    auto& rec = zone.addComponent<EntryRecorder>();
    Object& walker = at("walker", {0, 0, -5});
    auto& body = walker.addComponent<CapsuleCollider>();

    step();
    EXPECT_TRUE(rec.entered.empty());
    // The front of the capsule is at -0.9 + 0.5 = -0.4, past the box face at -0.5, although its
    // centre is still outside.
    walker.transform().setPosition({0, 0, -0.9f}); // capsule radius 0.5 reaches into the box
    step();
    EXPECT_EQ(rec.entered, (std::vector<std::string>{"walker"}));
    walker.transform().setPosition({0, 0, 0});
    // Five frames of staying inside, after a move within the zone, add no further entry.
    step(5);
    EXPECT_EQ(rec.entered.size(), 1u);

    walker.transform().setPosition({0, 0, 5});
    // A frame has to pass while the walker is outside. The contact then ends, and the next move
    // inside counts as a new entry.
    step();
    walker.transform().setPosition({0, 0, 0});
    step();
    EXPECT_EQ(rec.entered.size(), 2u);

    // Switched off and on inside the zone: it enters again.
    body.setEnabled(false);
    // The frame with the collider off ends the contact, even though the walker has not moved.
    step();
    body.setEnabled(true);
    step();
    EXPECT_EQ(rec.entered.size(), 3u);

    // A disabled receiver hears nothing; the zone's own colliders never enter it.
    rec.setEnabled(false);
    // This second collider is solid and overlaps the zone's own trigger, which makes it a
    // candidate for a false entry. The walker then leaves and returns, and the count must stay at
    // 3.
    zone.addComponent<SphereCollider>();
    walker.transform().setPosition({0, 0, 5});
    step();
    walker.transform().setPosition({0, 0, 0});
    step();
    EXPECT_EQ(rec.entered.size(), 3u);
}

TEST_F(PhysicsTest, ColliderAlreadyInsideEntersAtTheFirstFrame) {
    Object& zone = at("zone", {0, 0, 0});
    zone.addComponent<SphereCollider>().isTrigger = true;
    auto& rec = zone.addComponent<EntryRecorder>();
    // Placed inside before any frame has run and never moved, so the entry depends on the overlap
    // itself and not on crossing the edge.
    at("already inside", {0, 0, 0.2f}).addComponent<BoxCollider>();
    step();
    EXPECT_EQ(rec.entered, (std::vector<std::string>{"already inside"}));
}

} // namespace
