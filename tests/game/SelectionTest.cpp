// Multiple selection in the world (multipleSelection with objectClicked candidates, the steps
// that start it, the picture it switches when passed) and the toggle-box question on the HUD.
#include "assessment/multipleSelection.h"
#include "assessment/objectClicked.h"
#include "assessment/startAnObjectGame.h"
#include "assessment/startMultipleSelection.h"
#include "assessment/switchTexture.h"
#include "assessment/toggleBoxes.h"
#include "engine/Camera.h"
#include "engine/Outline.h"
#include "engine/Physics.h"
#include "engine/Shape.h"
#include "flow/gameController.h"
#include "game/QuestionLevel.h"
#include "phone/goLocation.h"
#include "player/playerController.h"

using namespace engine;
using question_level::QuestionTest;
using question_level::Updates;
using step_level::near;

namespace {

class Selection : public QuestionTest {
protected:
    multipleSelection* game = nullptr;
    Object* board = nullptr;
    MaterialRef shared;
    Camera* view = nullptr;
    Camera* own = nullptr;

    void SetUp() override {
        QuestionTest::SetUp();
        World::Construction scope(world());
        Object& list = hud_level::element(world(), hud.canvas, "Picked");
        // The row is a pattern for the list entries and stays inactive itself. Its first child is
        // the animated box, and the text is put on that child.
        Object& row = hud_level::element(world(), nullptr, "Row");
        row.setActive(false);
        hud_level::animated(hud_level::element(world(), &row, "box"));
        hud_level::text(world(), *row.child(0));
        list.addComponent<answerList>().answer = &row;
    }
    // The game "Sorting" at (0, 0, 8): its view camera, its "Camera", and a picture to switch;
    // the candidates are named `names`, each with a collider and an outline; the first of each
    // name in `right` is a right object.
    void sorting(const std::vector<std::string>& names, const std::vector<std::string>& right) {
        World::Construction scope(world());
        Object& g = object("Sorting", {0, 0, 8});
        view = &object("Game view", {0, 2, 6}, &g).addComponent<Camera>();
        // Both cameras start switched off, so a test can tell which of them the game turned on.
        view->setEnabled(false);
        own = &object("Camera", {0, 3, 6}, &g).addComponent<Camera>();
        own->setEnabled(false);
        game = &g.addComponent<multipleSelection>();
        game->question = "Pick the things for the kitchen";
        game->hint = true;
        game->hintText = "Think of lunch";
        board = &object("Whiteboard");
        shared = std::make_shared<Material>();
        board->addComponent<Shape>().material = shared;
        // The switch has its own picture with an id, which lets the tests recognise it on the
        // board after the game has passed.
        auto& sw = g.addComponent<switchTexture>();
        sw.objectToSwitch = board;
        auto done = std::make_shared<Texture>();
        done->id = "board-done";
        sw.image = done;
        // The position is raised before it is used, so the candidates stand at x = -1, 0, 1 and do
        // not overlap.
        float x = -2;
        std::vector<std::string> listed;
        for (auto& n : names) {
            Object& o = object(n, {x += 1, 1, 8});
            o.setTag("highlightable");
            o.addComponent<BoxCollider>();
            o.addComponent<Outline>().setEnabled(false);
            o.addComponent<objectClicked>();
            game->objects.emplace_back(&o);
            // Only the first candidate of a name is entered as a right answer. With "Mug", "Pen",
            // "Mug" the third object is a candidate that shares a right name without being in the
            // list.
            if (std::find(right.begin(), right.end(), n) != right.end() &&
                std::find(listed.begin(), listed.end(), n) == listed.end()) {
                game->rightAnswers.emplace_back(&o);
                listed.push_back(n);
            }
        }
    }
    // The hit object has to be set before the press, because the press acts on what the controller
    // points at. The returned function does both when its time in the play comes.
    std::function<void()> pick(Object* o) {
        return [this, o] {
            VR_Controller::hitObject = o;
            press()();
        };
    }
    // The object is looked up by name when the play is put together. With two objects of the same
    // name, pass the object itself to the other overload.
    std::function<void()> pick(const std::string& name) { return pick(world().find(name)); }
    static std::function<void(Object&)> starting() {
        return [](Object& s) { s.addComponent<startMultipleSelection>().gameToStart = "Sorting"; };
    }
};

TEST_F(Selection, RightPicksAreListedAndTheGamePassesThreeSecondsAfterTheLast) {
    sorting({"Stapler", "Mug", "Pen"}, {"Mug", "Pen"});
    timeline({{"Pick", starting()}, {"After", {}}, {"Later", {}}});
    Object* mug = world().find("Mug");
    // The first pick of the mug falls between opening and closing an application and must leave no
    // trace. The stapler, picked at 1 second, is the first pick that counts.
    play({{0.5, [] { appManager::appOpen = true; }},
          {0.5, pick("Mug")},
          {0.8, [] { appManager::appOpen = false; }},
          {1, pick("Stapler")}},
         1.5);
    EXPECT_TRUE(said("hud", "caption: Pick the things for the kitchen"));
    EXPECT_TRUE(said("hud", "hint: Think of lunch"));
    // The message is put together from the names of the right objects at the start, before any
    // pick has failed.
    EXPECT_EQ(answerManager::failedMessage, "Right answer was:  Mug, Pen.");
    EXPECT_TRUE(view->isActiveAndEnabled());
    EXPECT_EQ(gameController::activeView.get(), view);
    EXPECT_FALSE(own->enabled()) << "started by a step: no camera of its own";
    EXPECT_TRUE(gameController::PlayingGame());
    EXPECT_TRUE(mug->getComponent<BoxCollider>()->enabled())
        << "a click while an application shows is ignored";
    EXPECT_FALSE(world().find("Stapler")->getComponent<BoxCollider>()->enabled())
        << "a wrong pick counts once";
    EXPECT_EQ(manager->wrongCount, 1);
    // The times go on from the start of the run and not from the last call. The last right pick is
    // at 2.5, so the game passes at 5.5.
    play({{2, pick("Mug")}, {2.5, pick("Pen")}}, 6);
    EXPECT_FALSE(mug->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(mug->getComponent<Outline>()->enabled()) << "picked: its outline stays on";
    EXPECT_EQ(mug->tag(), "highlighted");
    EXPECT_TRUE(near(saidAt("answer", "list hidden"), 2.5 + 1 + 2)) << "hidden 1 s after the last pick";
    EXPECT_TRUE(near(sounds->times("right").at(0), 5.5));
    EXPECT_TRUE(near(shownAt("After"), 5.5));
    // Only one step may follow. A second move in the same pass would have shown this step as well.
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_TRUE(said("answer", "picture: Whiteboard shows board-done"));
    EXPECT_EQ(board->getComponent<Shape>()->material->getTexture("_EmissionMap")->id, "board-done");
    EXPECT_EQ(board->getComponent<Shape>()->material->mainTexture()->id, "board-done");
    // The board must get a material of its own before the picture changes, or other shapes using
    // the shared one would change too.
    EXPECT_FALSE(shared->mainTexture()) << "the shared material is left as it was";
    EXPECT_EQ(sounds->times("click").size(), 2u);
    // The full list shows that the ignored click left no line, that the wrong pick took one of
    // three chances, and that the picture changes before the list is hidden.
    EXPECT_EQ(transcript("answer"),
              (std::vector<std::string>{"options: Stapler, Mug, Pen", "chose Stapler: wrong (1 of 3)",
                                        "chose Mug: right", "listed: Mug", "chose Pen: right", "listed: Pen",
                                        "picture: Whiteboard shows board-done", "list hidden"}));
}

TEST_F(Selection, TwoCandidatesNamedLikeARightObjectBothCount) {
    sorting({"Mug", "Pen", "Mug"}, {"Mug", "Pen"});
    timeline({{"Pick", starting()}, {"After", {}}});
    Object* second = game->objects[2].get();
    // The two mugs are picked and the pen is not. Both count by their name, which makes two right
    // picks for two right answers, and the game passes at 1 + 3 = 4 seconds.
    play({{0.5, pick(game->objects[0].get())}, {1, pick(second)}}, 4.5);
    EXPECT_TRUE(near(shownAt("After"), 4));
}

TEST_F(Selection, AFailedGameStopsTakingPicks) {
    // With two chances the picks at 0.5 and 1 second use them up, so the right pick at 1.5 comes
    // after the game has failed.
    manager->chances = 2;
    sorting({"Stapler", "Ruler", "Mug"}, {"Mug"});
    timeline({{"Pick", starting()}, {"After", {}}, {"Later", {}}});
    play({{0.5, pick("Stapler")}, {1, pick("Ruler")}, {1.5, pick("Mug")}}, 3.5);
    EXPECT_TRUE(said("hud", "message: Right answer was:  Mug."));
    EXPECT_TRUE(world().find("Mug")->getComponent<BoxCollider>()->enabled()) << "no game takes the press";
    EXPECT_FALSE(said("answer", "chose Mug: right"));
    EXPECT_EQ(sounds->times("wrong").size(), 2u) << "one from the answer manager, one for the failure";
    // The failure message waits for a press. The press at 4 seconds brings the next step 1.5
    // seconds later, again only one step.
    play({{4, press()}}, 6);
    EXPECT_TRUE(near(shownAt("After"), 5.5));
    EXPECT_EQ(shownAt("Later"), -1);
}

TEST_F(Selection, StartsOnArrivalOrAtOnceWithItsOwnCamera) {
    sorting({"Mug"}, {"Mug"});
    Object& main = object("Main Camera");
    auto& mainCam = main.addComponent<Camera>();
    gameController::gameCamera = &main;
    timeline({{"Wait", {}}, {"After", {}}});
    // The game is activated twice before the arrival, which must not start it twice. The pick at
    // 0.5 comes while it is still waiting and is neither right nor wrong.
    play({{0.2, [this] { game->gameObject().sendMessage("activate"); }},
          {0.3, [this] { game->gameObject().sendMessage("activate"); }},
          {0.5, pick("Mug")},
          {1,
           [] {
               goLocation::onArrive.invoke({0, 0, 7});
           }}},
         1.2);
    EXPECT_EQ(manager->wrongCount, 0);
    EXPECT_FALSE(said("answer", "chose Mug: right")) << "waiting for the arrival";
    EXPECT_TRUE(mainCam.enabled()) << "an arrival 1 unit away is someone else's";
    // The game stands at z = 8, so 7.5 is half a unit away and counts as its arrival, while the
    // earlier 7 did not. One line in the transcript, the options, shows a single start.
    goLocation::onArrive.invoke({0, 0, 7.5f});
    EXPECT_EQ(transcript("answer").size(), 1u) << "started once";
    EXPECT_FALSE(mainCam.enabled());
    EXPECT_TRUE(own->enabled());
    // The game has to leave the event once it has started, or a later arrival nearby would start
    // it again.
    EXPECT_TRUE(goLocation::onArrive.empty());

    // A step starts another game at once, activating its first child, without a camera switch.
    resetRun();
    SetUp();
    sorting({"Mug"}, {"Mug"});
    // The first child is the game's view camera object. It is switched off here so that its
    // activation by the step can be seen.
    Object* first = game->gameObject().child(0);
    first->setActive(false);
    timeline({{"Go", [](Object& s) { s.addComponent<startAnObjectGame>().gameToStart = "Sorting"; }},
              {"Missing", [](Object& s) { s.addComponent<startAnObjectGame>().gameToStart = "Nothing"; }}});
    step(2);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(own->enabled());
    EXPECT_TRUE(said("answer", "options: Mug"));
    // Goes on to the step whose game name matches no object. It must log what it missed and carry
    // on without starting anything.
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(log().contains("startAnObjectGame on Missing started nothing: no active object \"Nothing\""));
}

// --- toggle boxes ------------------------------------------------------------------------------

class Boxes : public QuestionTest {
protected:
    // "Boxes" / "Panel" (animated, toggleBoxes): one check box per name, each with a "Mark"
    // picture as its first child; `right` are the right ones.
    std::function<void(Object&)> boxes(std::vector<std::string> names, std::vector<std::string> right,
                                       std::string question = "Which are safe?") {
        // The names and texts are copied into the function, because it runs when the timeline
        // builds the step, after boxes() has returned.
        return [names, right, question](Object& step) {
            auto& w = engine::world();
            step.addComponent<ui::Canvas>();
            Object& panel = hud_level::element(w, &step, "Panel", {0, 0}, {500, 300});
            hud_level::animated(panel);
            panel.addComponent<Updates>();
            auto& t = panel.addComponent<toggleBoxes>();
            t.question = question;
            t.failedMessage = "B and D are safe.";
            for (std::size_t i = 0; i < names.size(); ++i) {
                Object& box = hud_level::element(w, &panel, names[i], {-200 + 100.0f * i, 0}, {60, 60});
                // The picture has to be the first child of its box, since mark() reads the colour
                // from child 0.
                hud_level::element(w, &box, "Mark").addComponent<ui::Image>();
                // The call carries no box. The panel works out which one changed from the current
                // selection of the event system, so a tap has to select the box first.
                box.addComponent<ui::Toggle>().changeCalls = {{&panel, "pressed", {}}};
                t.ticks.emplace_back(&box);
                if (std::find(right.begin(), right.end(), names[i]) != right.end())
                    t.rightAnswers.emplace_back(&box);
            }
        };
    }
    glm::vec4 mark(const std::string& box) {
        return world().find(box)->child(0)->getComponent<ui::Image>()->color;
    }
    bool ticked(const std::string& box) { return world().find(box)->getComponent<ui::Toggle>()->isOn(); }
};

TEST_F(Boxes, TheRightBoxesPassAndThePanelSlidesOut) {
    timeline({{"Boxes", boxes({"A", "B", "C", "D"}, {"B", "D"})}, {"After", {}}, {"Later", {}}});
    // The second tap of B must not untick it, or D at 1 second would not complete the answer. The
    // options hide at 2 seconds and the next step shows at 3.
    play({{0.5, tap("B")}, {0.7, tap("B")}, {1, tap("D")}}, 1.5);
    EXPECT_TRUE(gameController::PlayingGame());
    EXPECT_EQ(answerManager::failedMessage, "B and D are safe.");
    EXPECT_TRUE(said("hud", "caption: Which are safe?"));
    EXPECT_TRUE(ticked("B")) << "a second tap of a ticked right box does nothing";
    ObjectRef panel = world().find("Panel");
    play({}, 2.5);
    EXPECT_FALSE(hud_level::visible(panel.get()));
    EXPECT_TRUE(panel->activeSelf()) << "it stays, hidden, until its step ends";
    play({}, 3.5);
    EXPECT_TRUE(near(saidAt("answer", "options hidden"), 2));
    EXPECT_TRUE(near(shownAt("After"), 3));
    EXPECT_EQ(shownAt("Later"), -1);
    // The panel is told once for the whole question, not once per box.
    EXPECT_EQ(Updates::count, 1);
    // One click for B and one for D; the repeated tap of B is silent.
    EXPECT_EQ(sounds->times("click").size(), 2u);
    EXPECT_TRUE(near(sounds->times("slide").front(), 0)) << "the panel slides in";
    EXPECT_TRUE(near(sounds->times("slide").back(), 2)) << "and out";
}

TEST_F(Boxes, AFailureRevealsTheRightBoxesAndMovesOnOnceAtTheClick) {
    timeline({{"Boxes", boxes({"A", "B", "C", "D", "E"}, {"B", "D"})}, {"After", {}}, {"Later", {}}});
    // A, C and E are the three wrong boxes, and the second tap of A costs no chance. The failure
    // comes with E at 1.5 seconds, so at 2.4 the right boxes are still hidden and at 2.6 they
    // show.
    play({{0.5, tap("A")}, {0.6, tap("A")}, {1, tap("C")}, {1.5, tap("E")}}, 2.4);
    EXPECT_EQ(mark("A"), choices::red);
    EXPECT_EQ(manager->wrongCount, 3) << "a wrong box counts once";
    EXPECT_FALSE(ticked("B"));
    play({}, 2.6);
    EXPECT_TRUE(ticked("B")) << "revealed 1 s after the failure";
    EXPECT_TRUE(ticked("D"));
    // A wrong box does not stay ticked. The red mark alone tells that it was tried.
    EXPECT_FALSE(ticked("A"));
    EXPECT_EQ(mark("B"), choices::white);
    EXPECT_EQ(mark("C"), choices::red);
    EXPECT_TRUE(said("answer", "revealed: B, D"));
    EXPECT_TRUE(near(saidAt("hud", "message: B and D are safe."), 2.5));
    // After the failure the panel waits for a press. It hides at the press at 4 seconds, and the
    // next step follows 1.5 seconds later.
    play({{4, press()}}, 7);
    EXPECT_TRUE(near(saidAt("answer", "options hidden"), 4));
    EXPECT_EQ(Updates::count, 1) << "a failure still tells the panel";
    EXPECT_TRUE(sounds->times("right").empty());
    EXPECT_TRUE(near(shownAt("After"), 5.5));
    EXPECT_EQ(shownAt("Later"), -1);
    EXPECT_FALSE(gameController::PlayingGame());
}

TEST_F(Boxes, AnEmptyQuestionLeavesTheCaptionAndOtherSelectionsAreIgnored) {
    // A caption is set beforehand so that an empty question can be seen to leave it in place. One
    // line in the channel means it was neither cleared nor shown again.
    uiController::showAquestion("The question before");
    timeline({{"Boxes", boxes({"A", "B"}, {"B"}, "")}, {"After", {}}});
    Object& outside = object("Outside");
    outside.addComponent<ui::Toggle>();
    step(2);
    EXPECT_EQ(transcript("hud"), std::vector<std::string>{"caption: The question before"});
    // The message is sent by hand while a toggle outside the panel is selected, and then with
    // nothing selected. Neither may count as a wrong answer, and each leaves its own line in the
    // log.
    ui::EventSystem::current()->setSelectedGameObject(&outside);
    world().find("Panel")->sendMessage("pressed");
    ui::EventSystem::current()->setSelectedGameObject(nullptr);
    world().find("Panel")->sendMessage("pressed");
    EXPECT_EQ(manager->wrongCount, 0);
    EXPECT_TRUE(log().contains("Outside, not one of its boxes, ignored"));
    EXPECT_TRUE(log().contains("a change with nothing selected ignored"));
}

} // namespace
