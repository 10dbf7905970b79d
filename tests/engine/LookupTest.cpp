// Indexed lookup by name and tag: active objects only, earliest created first, kept right
// through renames, re-tags, deactivation and destruction.
#include "common/Fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using LookupTest = EngineTest;

// Hiding objects in two different ways checks that both count as inactive: one by its own flag,
// one through its parent. Order is judged by creation alone, so a child created early still comes
// before root objects created later.
TEST_F(LookupTest, OnlyActiveObjectsAreFoundEarliestCreatedFirst) {
    Object& parent = world().createObject("Group");
    Object& first = world().createObject("Item", &parent);
    Object& second = world().createObject("Item");
    Object& third = world().createObject("Item");
    for (Object* o : {&first, &second, &third}) o->setTag("Pickup");

    EXPECT_EQ(world().find("Item"), &first);
    EXPECT_EQ(world().findWithTag("Pickup"), &first);
    EXPECT_EQ(world().findAllWithTag("Pickup"), (std::vector<Object*>{&first, &second, &third}));

    // first keeps its own active flag but is hidden through parent, while second is switched off
    // itself. That leaves third as the one match for both name and tag.
    parent.setActive(false); // hides the child too
    second.setActive(false);
    EXPECT_EQ(world().find("Item"), &third);
    EXPECT_EQ(world().findWithTag("Pickup"), &third);
    EXPECT_EQ(world().findAllWithTag("Pickup"), (std::vector<Object*>{&third}));
    EXPECT_EQ(world().findAllNamed("Item").size(), 3u) << "diagnostics see inactive objects too";

    // Only first comes back here, because second is still switched off by its own flag. Being the
    // earliest created, first is again the answer ahead of third.
    parent.setActive(true);
    EXPECT_EQ(world().find("Item"), &first);
    EXPECT_EQ(world().find("Nothing"), nullptr);
    EXPECT_EQ(world().findWithTag("Nothing"), nullptr);
    EXPECT_EQ(world().findWithTag("Untagged"), &parent) << "the default tag is indexed as well";
}

TEST_F(LookupTest, RenamingAndRetaggingKeepCreationOrder) {
    // A freed slot is reused, so the object created last may sit in the lowest slot.
    Object& spare = world().createObject("Spare");
    Object& a = world().createObject("A");
    Object& b = world().createObject("B");
    // The destruction takes effect at the end of the frame, so the step has to come before c is
    // created. Without it the slot of spare would still be occupied and c could not land in front
    // of a and b.
    spare.destroy();
    step();
    Object& c = world().createObject("C"); // takes the freed slot, before a and b
    a.setTag("T");
    b.setTag("T");
    c.setTag("T");

    struct Case {
        const char* what;
        std::function<void()> act;
        const char* name;
        Object* byName;
        const char* tag;
        Object* byTag;
    };
    // The rows run in order on the same three objects, and each starts from the names and tags the
    // previous rows left. Moving or removing a row changes what the later ones should find.
    const Case cases[] = {
        {"later objects take the name",
         [&] {
             // Both now share the name, and c sits in the lower slot, but b was created earlier
             // and must win.
             b.setName("N");
             c.setName("N");
         },
         "N", &b, "T", &a},
        {"the earliest takes it too", [&] { a.setName("N"); }, "N", &a, "T", &a},
        {"the earliest leaves", [&] { a.setName("M"); }, "N", &b, "T", &a},
        {"the old name is free",
         [&] {
             // At this point a is called M, so once b and c are X nobody is left under N and the
             // lookup gives null.
             b.setName("X");
             c.setName("X");
         },
         "N", nullptr, "T", &a},
        {"retagging away", [&] { a.setTag("U"); }, "M", &a, "T", &b},
        {"retagging back", [&] { a.setTag("T"); }, "M", &a, "T", &a},
        {"the others leave the tag",
         [&] {
             b.setTag("U");
             c.setTag("U");
         },
         "X", &b, "U", &b},
        {"the last created joins a tag first",
         [&] {
             // c joins V before b does, yet b is expected, so the order of joining a tag must not
             // matter.
             c.setTag("V");
             b.setTag("V");
         },
         "X", &b, "V", &b},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        EXPECT_EQ(world().find(k.name), k.byName);
        EXPECT_EQ(world().findWithTag(k.tag), k.byTag);
    }
    EXPECT_EQ(world().findAllWithTag("V"), (std::vector<Object*>{&b, &c}));
}

TEST_F(LookupTest, DestroyedObjectsVanishAtTheEndOfTheFrame) {
    Object& first = world().createObject("Door");
    Object& child = world().createObject("Handle", &first);
    Object& second = world().createObject("Door");
    first.setTag("Exit");
    child.setTag("Exit");
    second.setTag("Exit");
    // Only the parent is destroyed explicitly. The child is expected to go with it, which the
    // lookups of Handle and Exit after the step confirm.
    first.destroy();
    EXPECT_EQ(world().find("Door"), &first) << "destruction waits for the end of the frame";
    EXPECT_EQ(world().find("Handle"), &child);
    step();
    EXPECT_EQ(world().find("Door"), &second);
    EXPECT_EQ(world().find("Handle"), nullptr);
    EXPECT_EQ(world().findAllWithTag("Exit"), (std::vector<Object*>{&second}));
    EXPECT_EQ(world().findAllNamed("Door"), (std::vector<Object*>{&second}));
}

} // namespace
