// Transforms: world and local views through parents, lookAt, rotateAround and re-parenting.
#include "common/Fixture.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/string_cast.hpp>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Both macros below share this bound. For positions it is a distance in world units; for rotations
// it bounds |dot| near 1, which is looser: 1 - cos(angle / 2) < 1e-4 still passes two rotations
// about 1.6 degrees apart.
constexpr float tolerance = 1e-4f;

// Compares by distance, so a NaN in either vector fails the check instead of slipping through. The
// arguments are evaluated again when a failure message is built, so pass expressions without side
// effects.
#define EXPECT_VEC_NEAR(a, b)                                                                                \
    EXPECT_LT(glm::distance((a), (b)), tolerance) << glm::to_string(a) << " vs " << glm::to_string(b)
// q and -q are the same rotation.
#define EXPECT_ROT_NEAR(a, b) EXPECT_NEAR(std::abs(glm::dot((a), (b))), 1.0f, tolerance)

using TransformTest = EngineTest;

TEST_F(TransformTest, WorldPositionAndRotationComposeThroughParents) {
    Object& root = world().createObject("Root");
    Object& mid = world().createObject("Mid", &root);
    Object& leaf = world().createObject("Leaf", &mid);
    root.transform().setLocalPosition({1, 2, 3});
    // The scale is applied before the rotation and the rotation before the position, which is the
    // order the expected values below are worked out in.
    root.transform().setLocalEulerAngles({0, 90, 0}); // +Z turns to +X, +X to -Z
    root.transform().setLocalScale({2, 2, 2});
    mid.transform().setLocalPosition({1, 0, 0});
    leaf.transform().setLocalPosition({0, 0, 1});

    // Mid's local (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 0, -2) and added to (1, 2, 3).
    EXPECT_VEC_NEAR(mid.transform().position(), glm::vec3(1, 2, 1));
    // Leaf's local (0, 0, 1) becomes (2, 0, 0) through the root's scale and turn, then is added to
    // mid's (1, 2, 1).
    EXPECT_VEC_NEAR(leaf.transform().position(), glm::vec3(3, 2, 1));
    EXPECT_VEC_NEAR(leaf.transform().forward(), glm::vec3(1, 0, 0));
    EXPECT_VEC_NEAR(leaf.transform().lossyScale(), glm::vec3(2, 2, 2));
    EXPECT_VEC_NEAR(leaf.transform().transformPoint({0, 0, 1}), glm::vec3(5, 2, 1));
    // The exact inverse of the line above, so the world offset of 2 along +X comes back as one
    // local unit along +Z.
    EXPECT_VEC_NEAR(leaf.transform().inverseTransformPoint({5, 2, 1}), glm::vec3(0, 0, 1));

    // Setting world values writes the local ones that give them.
    leaf.transform().setPosition({1, 2, 3});
    // The world offset from mid is (0, 0, 2). Turning it back gives (-2, 0, 0), and dividing by
    // the inherited scale of 2 gives (-1, 0, 0).
    EXPECT_VEC_NEAR(leaf.transform().localPosition(), glm::vec3(-1, 0, 0));
    EXPECT_VEC_NEAR(leaf.transform().position(), glm::vec3(1, 2, 3));
    const glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    leaf.transform().setRotation(turned);
    EXPECT_ROT_NEAR(leaf.transform().rotation(), turned);
    // Mid has no rotation of its own, so the root's world rotation is the whole parent rotation
    // that must be undone.
    EXPECT_ROT_NEAR(leaf.transform().localRotation(), glm::inverse(root.transform().rotation()) * turned);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTargetAndKeepsUpUp) {
    struct Case {
        glm::vec3 from, target;
    };
    // Covers both ways along Z, where the turn is none or a half turn, slanted directions, and the
    // two vertical ones, where world up is parallel to the view and cannot fix the roll by itself.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}},  {{0, 0, 0}, {0, 0, -5}}, {{0, 0, 0}, {3, 0, 0}},
        {{1, 2, 3}, {4, 6, 3}},  {{0, 0, 0}, {1, 1, 1}},  {{0, 0, 0}, {0, 5, 0}}, // straight up
        {{0, 0, 0}, {0, -5, 0}},
    };
    Object& parent = world().createObject("Parent");
    parent.transform().setLocalEulerAngles({10, 20, 30});
    parent.transform().setLocalPosition({-2, 0, 1});
    // The same two objects go through all cases, so each lookAt starts from the previous case's
    // rotation and must not depend on it. The child has a turned and moved parent, which shows
    // that the target is taken in world space.
    for (Object* o : {&world().createObject("Root"), &world().createObject("Child", &parent)})
        for (const auto& c : cases) {
            SCOPED_TRACE(
                fmt::format("{} from {} to {}", o->name(), glm::to_string(c.from), glm::to_string(c.target)));
            o->transform().setPosition(c.from);
            o->transform().lookAt(c.target);
            const glm::vec3 dir = glm::normalize(c.target - c.from);
            EXPECT_VEC_NEAR(o->transform().forward(), dir);
            // A right vector level with the ground means no roll. This is required for the
            // vertical cases too.
            EXPECT_NEAR(glm::dot(o->transform().right(), glm::vec3(0, 1, 0)), 0.0f, tolerance) << "no roll";
            // Looking straight up or down leaves the up vector horizontal, so its y is about 0 and
            // its sign says nothing. The slanted case (3, 4, 0) / 5 has y = 0.8 and is still
            // checked.
            if (std::abs(dir.y) < 0.99f) {
                EXPECT_GT(o->transform().up().y, 0.0f);
            }
        }
    Object& o = world().createObject("Still");
    o.transform().setEulerAngles({0, 45, 0});
    const glm::quat before = o.transform().rotation();
    // The direction to the target has zero length here and cannot be normalized, so the rotation
    // has to be left alone.
    o.transform().lookAt(o.transform().position());
    EXPECT_ROT_NEAR(o.transform().rotation(), before) << "looking at itself changes nothing";
}

TEST_F(TransformTest, RotateAroundMovesAndTurnsAboutTheLine) {
    Object& parent = world().createObject("Parent");
    parent.transform().setLocalPosition({0, 3, 0});
    parent.transform().setLocalEulerAngles({0, 0, 90});
    Object& o = world().createObject("O", &parent);
    o.transform().setPosition({2, 1, 0});
    // GLM's quaternion constructor takes w first by default, so this is the identity. It is set as
    // a world rotation and cancels the parent's 90 degree roll.
    o.transform().setRotation(glm::quat(1, 0, 0, 0));

    // The offset from the line is (1, 0, 0), which a quarter turn about +Y takes to (0, 0, -1),
    // giving (1, 1, -1). Point and axis are in world space although the parent is moved and
    // rolled.
    o.transform().rotateAround({1, 1, 0}, {0, 1, 0}, 90);
    EXPECT_VEC_NEAR(o.transform().position(), glm::vec3(1, 1, -1));
    EXPECT_VEC_NEAR(o.transform().forward(), glm::vec3(1, 0, 0));
    // 90 + 270 makes a full turn, so position and facing return to where they started.
    o.transform().rotateAround({1, 1, 0}, {0, 1, 0}, 270);
    EXPECT_VEC_NEAR(o.transform().position(), glm::vec3(2, 1, 0));
    EXPECT_VEC_NEAR(o.transform().forward(), glm::vec3(0, 0, 1));
    o.transform().rotateAround({0, 0, 0}, {0, 0, 0}, 90);
    EXPECT_VEC_NEAR(o.transform().position(), glm::vec3(2, 1, 0)) << "no axis, no change";
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    Object& a = world().createObject("A");
    a.transform().setPosition({5, 0, 0});
    a.transform().setEulerAngles({0, 90, 0});
    a.transform().setLocalScale({2, 2, 2});
    Object& b = world().createObject("B");
    b.transform().setPosition({-1, 2, 0});
    b.transform().setEulerAngles({30, 0, 0});
    b.transform().setLocalScale({4, 4, 4});
    Object& o = world().createObject("O");
    o.transform().setPosition({1, 1, 1});
    o.transform().setEulerAngles({0, 0, 45});

    const glm::vec3 pos = o.transform().position();
    const glm::quat rot = o.transform().rotation();
    // The cast gives all list elements the same type, without which the list would not compile.
    // The path covers root to parent, parent to parent, parent to root and back, with parent
    // scales of 2 and 4 to be divided out.
    for (Object* target : {&a, &b, static_cast<Object*>(nullptr), &a}) {
        SCOPED_TRACE(target ? target->name() : "root");
        o.setParent(target);
        EXPECT_EQ(o.parent(), target);
        EXPECT_VEC_NEAR(o.transform().position(), pos);
        EXPECT_ROT_NEAR(o.transform().rotation(), rot);
        EXPECT_VEC_NEAR(o.transform().lossyScale(), glm::vec3(1, 1, 1));
    }

    // O is under A again at this point, so this is (1, 1, 1) seen from A: the offset (-4, 1, 1)
    // turned back and halved, (-0.5, 0.5, -2).
    const glm::vec3 local = o.transform().localPosition();
    // Reset carries the local values over unchanged, so the world pose jumps to wherever B puts
    // them.
    o.setParent(&b, WorldPosition::Reset);
    EXPECT_VEC_NEAR(o.transform().localPosition(), local);
    // The child has to leave the old parent's list as well as enter the new one, once.
    EXPECT_EQ(b.children(), std::vector<Object*>{&o});
    EXPECT_TRUE(a.children().empty());

    o.setParent(nullptr);
    // An object that loses its parent goes to the end of the root list.
    EXPECT_EQ(world().roots().back(), &o);
    b.setParent(&o);
    o.setParent(&b); // would make a cycle
    // The refused call leaves the hierarchy as it was: O is still a root with B below it, which
    // the logged path O/B shows as well.
    EXPECT_EQ(o.parent(), nullptr);
    EXPECT_TRUE(log().contains("cannot make O a child of its own descendant O/B"));
}

} // namespace
