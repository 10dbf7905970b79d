// Drag and drop: the matching game on a HUD canvas (dragged with the pointer as the learner
// would) and the drop zones in the world.
#include "assessment/UIDraggable.h"
#include "assessment/UIdropOn.h"
#include "assessment/dragNdrop.h"
#include "assessment/dropCollision.h"
#include "common/UiClick.h"
#include "engine/Physics.h"
#include "game/QuestionLevel.h"

using namespace engine;
using question_level::QuestionTest;
using question_level::Updates;
using step_level::near;

namespace {

// Makes a new Picture on each call, so two pictures with the same id are still different objects;
// an item and its target are matched up in game() by passing the same reference to both.
ui::PictureRef picture(const std::string& id) {
    auto p = std::make_shared<Picture>();
    p->id = id;
    return p;
}

class Matching : public QuestionTest {
protected:
    ui::PictureRef mop = picture("mop"), bucket = picture("bucket"), cross = picture("cross");

    // "Match" / "Game" (dragNdrop): the items Mop and Bucket, then the targets Shelf (mop), Floor
    // (bucket) and Bin (a cross; not among the targets), drawn over the items.
    std::function<void(Object&)> game(bool anyOrder) {
        // The builder outlives the call to game(), so anyOrder is captured by value. The pictures
        // are reached through this, which ties the builder to the lifetime of the fixture.
        return [this, anyOrder](Object& step) {
            auto& w = world();
            step.addComponent<ui::Canvas>().sortingOrder = 5;
            Object& g = hud_level::element(w, &step, "Game", {0, 0}, {600, 400});
            auto& d = g.addComponent<dragNdrop>();
            g.addComponent<Updates>();
            d.question = "Where do these go?";
            d.anyOrder = anyOrder;
            // Items and targets both get an Image. Targets are drawn at half alpha, so a later
            // change to choices::white tells the tests that a target was filled or revealed.
            auto place = [&](const char* name, glm::vec2 at, ui::PictureRef pic, bool item) -> Object& {
                Object& o = hud_level::element(w, &g, name, at, {80, 80});
                auto& image = o.addComponent<ui::Image>();
                image.picture = std::move(pic);
                if (item) {
                    o.addComponent<UIDraggable>();
                } else {
                    image.color = {1, 1, 1, 0.5f};
                    o.addComponent<UIdropOn>();
                }
                return o;
            };
            // The order Mop, Bucket and then Shelf, Floor is the one the transcript expectations
            // spell out.
            d.draggableObjects = {&place("Mop", {-100, 120}, mop, true),
                                  &place("Bucket", {100, 120}, bucket, true)};
            d.droppableObjects = {&place("Shelf", {-150, -120}, mop, false),
                                  &place("Floor", {0, -120}, bucket, false)};
            // Bin is handed over separately from droppableObjects, and the lines "targets: Shelf,
            // Floor" and "revealed: Shelf, Floor" leave it out accordingly.
            d.wrongbox = &place("Bin", {150, -120}, cross, false);
        };
    }
    // Dereferences the result of the lookup, so the object must still exist. Where an item may
    // have gone, the tests call world().find() themselves and check the pointer.
    Object& live(const std::string& name) { return *world().find(name); }
    void drag(const std::string& item, const std::string& target) {
        testing_support::dragUi(world(), live(item), live(target));
    }
};

TEST_F(Matching, AnItemBelongsOnTheTargetWithItsPicture) {
    // Later is there to catch a double advance: if the game moved on twice, that step would be
    // shown as well.
    timeline({{"Match", game(false)}, {"After", {}}, {"Later", {}}});
    step(2);
    EXPECT_EQ(answerManager::failedMessage, "");
    EXPECT_TRUE(said("hud", "caption: Where do these go?"));
    // Read before the first drag, so the return after a wrong drop is compared with the position
    // the layout gave the item.
    const glm::vec3 home = live("Mop").transform().position();
    drag("Mop", "Floor");
    EXPECT_EQ(manager->wrongCount, 1) << "a different picture is wrong";
    EXPECT_EQ(live("Mop").transform().position(), home) << "the item goes back";
    drag("Mop", "Shelf");
    EXPECT_FALSE(world().find("Mop")) << "a right item goes";
    EXPECT_EQ(live("Shelf").getComponent<ui::Image>()->color, choices::white);
    // Held as an ObjectRef because the game may be destroyed before it is looked at again; the
    // check below accepts both a reference that has gone and an inactive object.
    ObjectRef game = &live("Game");
    drag("Bucket", "Floor");
    // Read once the last drag has finished. The next step is due one second later less one frame,
    // and playing to 1.2 s leaves a margin around that moment.
    const double passed = now();
    play({}, passed + 1.2);
    EXPECT_TRUE(near(shownAt("After"), passed + 1 - step_level::frame));
    EXPECT_EQ(Updates::count, 1) << "told before the game goes";
    EXPECT_TRUE(!game || !game->activeSelf()) << "the game went";
    // shownAt() gives -1 for a step that has not been shown.
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"options: Mop, Bucket", "targets: Shelf, Floor",
                                        "chose Mop on Floor: wrong (1 of 3)", "chose Mop on Shelf: right",
                                        "chose Bucket on Floor: right", "options hidden"}));
}

TEST_F(Matching, ASecondReleaseOnOneTargetIsNotJudgedUntilThePointerLeaves) {
    timeline({{"Match", game(false)}, {"After", {}}});
    step(2);
    drag("Mop", "Floor");
    Object& mopItem = live("Mop");
    // The handlers are called directly because drag() would first take the pointer back to the
    // item. That counts as leaving the target, which is why the last drag in this test raises the
    // count to 2.
    dragNdrop::dragged(mopItem); // a second drag ends over the same target
    step();
    dragNdrop::released(mopItem);
    step(2);
    EXPECT_EQ(manager->wrongCount, 1);
    drag("Mop", "Floor"); // the pointer leaves for the item and comes back
    EXPECT_EQ(manager->wrongCount, 2);
}

TEST_F(Matching, InAnyOrderEveryTargetButTheWrongBoxTakesAnyItem) {
    timeline({{"Match", game(true)}, {"After", {}}});
    step(2);
    // Bucket lands on Shelf, which carries the mop picture, and Mop later lands on Floor, which
    // carries the bucket picture. Both are accepted, so with anyOrder set the pictures do not
    // decide; Bin still costs a mistake.
    drag("Bucket", "Shelf");
    drag("Mop", "Bin");
    EXPECT_EQ(manager->wrongCount, 1);
    drag("Mop", "Floor");
    play({}, now() + 1.2);
    EXPECT_GE(shownAt("After"), 0);
    EXPECT_TRUE(said("answer", "chose Mop on Bin: wrong (1 of 3)"));
}

TEST_F(Matching, AFailedGameRevealsTheTargetsAndMovesOnOnce) {
    timeline({{"Match", game(false)}, {"After", {}}, {"Later", {}}});
    step(2);
    // Three wrong drops use up the "of 3" seen in the transcript. Mop returns home after a wrong
    // drop, so the same drag can be repeated, and going back for it takes the pointer off Floor,
    // so the next release is judged again.
    for (int i = 0; i < 3; ++i) drag("Mop", "Floor");
    const double failedAt = now();
    ObjectRef game = &live("Game");
    // Together with the run to 1.1 s this brackets the reveal: the items are still there 0.9 s
    // after the failure and gone 0.2 s later.
    play({}, failedAt + 0.9);
    EXPECT_TRUE(world().find("Mop"));
    play({}, failedAt + 1.1);
    EXPECT_FALSE(world().find("Mop")) << "the reveal takes the items";
    EXPECT_FALSE(world().find("Bucket"));
    EXPECT_EQ(live("Floor").getComponent<ui::Image>()->color, choices::white);
    // back() takes the latest pop, the one that goes with the reveal, and needs at least one to
    // have been recorded.
    EXPECT_TRUE(near(sounds->times("pop").back(), failedAt + 1 - step_level::frame));
    EXPECT_TRUE(said("answer", "revealed: Shelf, Floor"));
    // The click comes at 2 s, between the reveal at 1 s and the next step at 3.5 s. At 2.1 s the
    // game is therefore inactive while After has not been shown yet.
    play({{failedAt + 2, press()}}, failedAt + 2.1);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->activeSelf()) << "the click takes the game away";
    EXPECT_EQ(shownAt("After"), -1);
    play({}, failedAt + 5);
    EXPECT_TRUE(near(shownAt("After"), failedAt + 3.5));
    EXPECT_EQ(shownAt("Later"), -1) << "moved on once, by the answer manager";
    // A passed game leaves this count at 1, a failed one at 0.
    EXPECT_EQ(Updates::count, 0);
}

// --- drop zones --------------------------------------------------------------------------------

class Zones : public QuestionTest {
protected:
    Object* mop = nullptr;
    // Also called by hand after resetRun() in the case loop, so whatever a case needs in a new
    // world has to be created here.
    void SetUp() override {
        QuestionTest::SetUp();
        dataControl::makeNewgame();
        // Both objects wait at z = -10, away from the zones at z = 0, until visit() moves them.
        mop = &object("Mop", {0, 0, -10});
        mop->addComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        object("Brush", {0, 0, -10}).addComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    }
    // "Put away": the wrong zone "Bin" at x = -3 (back to this step), the right zone "Cupboard"
    // at x = 3.
    std::function<void(Object&)> zones() {
        return [this](Object& step) {
            auto zone = [&](const char* name, float x) -> dropCollision& {
                Object& z = object(name, {x, 0, 0}, &step);
                auto& box = z.addComponent<BoxCollider>();
                // A trigger collider reports what enters it without pushing it back.
                box.isTrigger = true;
                auto& d = z.addComponent<dropCollision>();
                // The zone reacts to this one object. The pointer is read when the step is built,
                // so SetUp() must have created the mop by then.
                d.target = mop;
                return d;
            };
            auto& bin = zone("Bin", -3);
            bin.audioFeedback = step_level::clip("buzz", 1);
            // Entering Bin leads back to the step that holds it, so a wrong entry adds one to the
            // times "Put away" is shown.
            bin.goToScene = "Put away";
            zone("Cupboard", 3).rightAnswer = true;
        };
    }
    // Puts `o` at `x` for one frame, then out of the way.
    void visit(Object& o, float x) {
        // One frame inside lets the entry be noticed. The frame spent outside ends it, so a second
        // visit to the same zone counts as a new entry.
        o.transform().setPosition({x, 0, 0});
        step();
        o.transform().setPosition({0, 0, -10});
        step();
    }
};

TEST_F(Zones, EntriesAreRecordedInOrderUntilTheRightZone) {
    // In the records Bin stands as 1 and Cupboard as 2, with 0 in the second place when there is a
    // single code: {3} gives {2, 0}. Reaching Cupboard after Bin still leaves the question wrong,
    // as {1, 2} with right = false.
    struct Case {
        std::vector<float> entries;
        std::vector<std::int32_t> recorded;
        bool right;
        std::size_t shownAgain; // times "Put away" was shown
    } cases[] = {
        {{3}, {2, 0}, true, 1},
        {{-3, 3}, {1, 2}, false, 2},
        {{-3, -3, 3}, {1, 2}, false, 3}, // a code is recorded once
    };
    for (auto& c : cases) {
        // The order matters: resetRun() clears what the previous case left, SetUp() creates the
        // objects and the save again, and only then can the timeline build zones that point at the
        // new mop.
        resetRun();
        SetUp();
        timeline({{"Put away", zones()}, {"After", {}}});
        step(2);
        visit(*world().find("Brush"), 3); // another object is not judged
        for (float x : c.entries) visit(*mop, x);
        // An ASSERT, because the next lines index element 0.
        ASSERT_EQ(dataControl::saveData->answers.size(), 1u);
        EXPECT_EQ(dataControl::saveData->answers[0], c.recorded);
        EXPECT_EQ(dataControl::saveData->results[0], c.right);
        EXPECT_EQ(shown("Put away").size(), c.shownAgain);
        EXPECT_EQ(shown("After").size(), 1u);
        // Each case ends in the right zone, so the wrong sounds are one fewer than the entries:
        // {-3, -3, 3} gives 2.
        EXPECT_EQ(sounds->times("wrong").size(), c.entries.size() - 1);
        EXPECT_EQ(sounds->times("right").size(), 1u);
        EXPECT_TRUE(dropCollision::attempts.empty()) << "recorded: the next question starts afresh";
    }
    EXPECT_TRUE(said("answer", "Mop entered Bin: wrong"));
    EXPECT_TRUE(said("answer", "Mop entered Cupboard: right"));
    EXPECT_TRUE(log().hasLine("question 1: [1, 2] wrong"));
}

} // namespace
