// Copying a template: authored fields through the class table, references into the copied
// subtree remapped, references out of it kept, the copy's hooks once it is complete, and the
// copy's pose.
#include "common/Fixture.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Filled by every Piece, the template's own included, so tests clear it just before the step whose
// hooks they compare.
std::vector<std::string> hooks;

// The fields cover the kinds of reference a copy must handle: one to an object, one to a
// behaviour, and a list of objects, beside plain values that are simply copied.
class Piece : public Behaviour {
    ENGINE_BEHAVIOUR(Piece)
public:
    int hp = 0;
    std::string label;
    glm::vec3 offset{0};
    ObjectRef target;
    Ref<Piece> partner;
    std::vector<ObjectRef> refs;
    int scratch = 0; // run-time state, not authored: a copy starts without it

    // This list decides what a copy receives. A field added to the class but not here keeps its
    // initial value in each copy, as `scratch` does.
    static void describe(ClassBuilder<Piece>& c) {
        ENGINE_FIELDS(c, hp);
        ENGINE_FIELDS(c, label);
        ENGINE_FIELDS(c, offset);
        ENGINE_FIELDS(c, target);
        ENGINE_FIELDS(c, partner);
        ENGINE_FIELDS(c, refs);
    }
    // Looks at the rest of the copy: it must be complete and remapped by now.
    void awake() override {
        // The entry shows the child count and the full paths of both references, so a hook that
        // ran too early would be seen as missing children or unset targets.
        const Object& o = gameObject();
        hooks.push_back(fmt::format("{}:awake children={} target={} partner={}", o.name(), o.childCount(),
                                    target ? target->path() : "none",
                                    partner ? partner->gameObject().path() : "none"));
    }
    void onEnable() override { hooks.push_back(gameObject().name() + ":onEnable"); }
    void start() override { hooks.push_back(gameObject().name() + ":start"); }
};
class InstantiateTest : public EngineTest {
protected:
    // The world owns these objects; the pointers are only for the tests to compare against and are
    // set anew in SetUp().
    Object* outside = nullptr;
    Piece* outsidePiece = nullptr;
    Object* holder = nullptr;
    Object* tpl = nullptr;
    Object* arm = nullptr;
    Object* hidden = nullptr;

    // Holder/Tpl/Arm/Hidden, where Tpl is the template; Outside is not part of it.
    void SetUp() override {
        EngineTest::SetUp();
        // Holds back the template's own hooks until SetUp() ends, so its pieces wake with their
        // fields and references already set.
        World::Construction scope(world());
        outside = &world().createObject("Outside");
        outsidePiece = &outside->addComponent<Piece>();
        holder = &world().createObject("Holder");
        // The holder is moved and turned so that the template's local and world poses differ. With
        // a holder at the origin, the pose test could not tell one from the other.
        holder->transform().setPosition({10, 0, 0});
        holder->transform().setLocalEulerAngles({0, 90, 0});
        tpl = &world().createObject("Tpl", holder);
        tpl->transform().setLocalPosition({1, 2, 3});
        tpl->transform().setLocalEulerAngles({30, 0, 0});
        tpl->transform().setLocalScale({2, 2, 2});
        arm = &world().createObject("Arm", tpl);
        arm->setTag("Limb");
        arm->transform().setLocalPosition({0, 1, 0});
        hidden = &world().createObject("Hidden", arm);
        hidden->setActive(false);

        auto& root = tpl->addComponent<Piece>();
        auto& limb = arm->addComponent<Piece>();
        auto& secret = hidden->addComponent<Piece>();
        root.hp = 3;
        root.label = "root";
        root.offset = {1, 2, 3};
        root.target = arm;
        root.partner = &limb;
        // One list with every case: the template's root, an object outside it, an empty reference
        // and an inactive object deep inside. The copy must keep the positions, the empty one
        // included.
        root.refs = {tpl, outside, ObjectRef(), hidden};
        root.scratch = 99;
        limb.hp = 7;
        limb.target = outside;
        limb.partner = outsidePiece;
        // The disabled behaviour and the inactive object above check that a copy takes over these
        // states and does not wake or enable too much.
        limb.setEnabled(false);
        // This reference points up the tree while root's point down, so remapping has to work both
        // for objects copied earlier and for those copied later.
        secret.partner = &root;
    }
    void TearDown() override {
        hooks.clear();
        EngineTest::TearDown();
    }
};

TEST_F(InstantiateTest, FieldsAreCopiedThroughTheTableAndInnerReferencesPointIntoTheCopy) {
    // Lets the template start first, so its hooks are out of the way before the copy is made.
    step();
    hooks.clear();
    Object& copy = world().instantiate(*tpl);
    // An assertion, because the next line dereferences the first child.
    ASSERT_EQ(copy.childCount(), 1u);
    Object& copyArm = *copy.child(0);
    Object& copyHidden = *copyArm.child(0);
    EXPECT_EQ(copyArm.name(), "Arm");
    EXPECT_EQ(copyArm.tag(), "Limb");
    EXPECT_FALSE(copyHidden.activeSelf());
    EXPECT_EQ(copyArm.transform().localPosition(), glm::vec3(0, 1, 0));

    auto& root = *copy.getComponent<Piece>();
    auto& limb = *copyArm.getComponent<Piece>();
    auto& secret = *copyHidden.getComponent<Piece>();
    EXPECT_EQ(root.hp, 3);
    EXPECT_EQ(root.label, "root");
    EXPECT_EQ(root.offset, glm::vec3(1, 2, 3));
    // The template holds 99 here; the copy has the class's initial value because the field is not
    // in the table.
    EXPECT_EQ(root.scratch, 0);
    EXPECT_EQ(limb.hp, 7);
    EXPECT_FALSE(limb.enabled());

    // Inside the copied subtree: the copy's own objects and behaviours.
    EXPECT_EQ(root.target.get(), &copyArm);
    EXPECT_EQ(root.partner.get(), &limb);
    EXPECT_EQ(secret.partner.get(), &root);
    // Entry by entry: the template becomes the copy, the outside object stays, the empty reference
    // stays empty, and the hidden object becomes the copy's own.
    EXPECT_EQ(root.refs, (std::vector<ObjectRef>{&copy, outside, ObjectRef(), &copyHidden}));
    // Outside it: the same targets as the template's.
    EXPECT_EQ(limb.target.get(), outside);
    EXPECT_EQ(limb.partner.get(), outsidePiece);
    // The template is untouched.
    EXPECT_EQ(tpl->getComponent<Piece>()->target.get(), arm);
    EXPECT_EQ(tpl->getComponent<Piece>()->partner.get(), arm->getComponent<Piece>());
}

TEST_F(InstantiateTest, TheCopysHooksRunOnceItIsComplete) {
    step();
    hooks.clear();
    world().instantiate(*tpl);
    // The paths tell copy from template: the copy has no parent, so its arm is Tpl/Arm, while the
    // template's arm lies under Holder. The list is complete as soon as instantiate() returns,
    // without a frame.
    EXPECT_EQ(hooks,
              (std::vector<std::string>{"Tpl:awake children=1 target=Tpl/Arm partner=Tpl/Arm", "Tpl:onEnable",
                                        "Arm:awake children=1 target=Outside partner=Outside"}))
        << "parent first; the disabled behaviour wakes but is not enabled; the inactive child sleeps";
    hooks.clear();
    // Two frames, to show that start runs once. Arm is disabled and Hidden inactive, so neither
    // starts.
    step(2);
    EXPECT_EQ(hooks, std::vector<std::string>{"Tpl:start"});
}

TEST_F(InstantiateTest, AnInactiveTemplateGivesAnInactiveCopyThatWakesWhenActivated) {
    step();
    tpl->setActive(false);
    hooks.clear();
    Object& copy = world().instantiate(*tpl);
    EXPECT_TRUE(hooks.empty());
    // find() passes over inactive objects, and at this point both the template and its copy are
    // inactive.
    EXPECT_EQ(world().find("Tpl"), nullptr);
    copy.setActive(true);
    // The three are the root's awake and onEnable and the disabled arm's awake. The hidden child
    // stays asleep, since it is inactive in its own right.
    EXPECT_EQ(hooks.size(), 3u);
    EXPECT_EQ(world().find("Tpl"), &copy);
}

TEST_F(InstantiateTest, ARootCopyTakesTheTemplatesWorldPoseAndAChildCopyItsLocalPose) {
    // Without a parent the copy must stand where the template stands in the world. Keeping the
    // local position (1, 2, 3) would ignore the holder's offset and turn.
    Object& root = world().instantiate(*tpl);
    EXPECT_EQ(root.parent(), nullptr);
    const glm::vec3 p = tpl->transform().position();
    const glm::quat r = tpl->transform().rotation();
    EXPECT_NEAR(glm::distance(root.transform().position(), p), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the dot product is compared by size:
    // 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(root.transform().rotation(), r)), 1.0f, 1e-5f);
    // The arm sits one unit up inside a parent scaled by two, so its world position also depends
    // on the copied scale and rotation.
    EXPECT_NEAR(glm::distance(root.child(0)->transform().position(), arm->transform().position()), 0.0f,
                1e-5f);

    // With a parent given, the local pose is kept instead, so the copy moves to the same place
    // relative to its new parent. It is added as the last child.
    Object& child = world().instantiate(*tpl, outside);
    EXPECT_EQ(child.parent(), outside);
    EXPECT_EQ(outside->children().back(), &child);
    EXPECT_EQ(child.transform().localPosition(), tpl->transform().localPosition());
    EXPECT_NEAR(std::abs(glm::dot(child.transform().localRotation(), tpl->transform().localRotation())), 1.0f,
                1e-5f);
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(InstantiateTest, ACopyPlacedInsideItsOriginalCopiesTheOriginalAsItWas) {
    // Here the copy is placed inside the very tree being copied, at each depth. A walk that met
    // its own new objects would copy them too and might not end; the count of three new objects
    // rules that out.
    for (Object* parent : {tpl, arm, hidden}) {
        SCOPED_TRACE(parent->name());
        const std::size_t before = world().objectCount();
        Object& copy = world().instantiate(*tpl, parent);
        EXPECT_EQ(copy.parent(), parent);
        EXPECT_EQ(world().objectCount(), before + 3) << "Tpl, Arm and Hidden once each";
        // The copied Hidden must be a leaf. When the parent is the original Hidden, that one has a
        // child by now, namely the copy itself, which must not appear inside the copy.
        EXPECT_EQ(copy.child(0)->child(0)->childCount(), 0u);
        copy.destroy();
        // Destruction waits for the end of the frame, so this step returns the template to three
        // objects before the next round counts and copies again.
        step();
    }
}

} // namespace
