// The help window, the hint panel and the document viewer.
#include "common/Fixture.h"
#include "common/UiClick.h"
#include "game/HudLevel.h"

using namespace engine;
using namespace hud_level;
using testing_support::EngineTest;

namespace {

class HelpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed screen size, so pointer positions worked out from the layout do not depend on
        // the machine.
        world().screen = {800, 600};
        // Content is registered for these three topics alone. A test can list another one, such as
        // "Lifts", to reach the case of a topic without content.
        for (const char* t : {"start", "Doors", "Phone"}) addTopic(world(), t);
    }
    // Kept out of SetUp() so that a test can choose the topic list, or set static values the
    // windows read, before anything is built.
    void make(const std::vector<std::string>& topics = {"start", "Doors", "Phone"}) {
        h = build(world(), topics);
        step();
    }
    helpController& help() { return *h.help->getComponent<helpController>(); }
    // Names of the live (not departing) contents of the info area.
    std::vector<std::string> shown() {
        // A replaced page stays a child of the info area until the end of the frame, so counting
        // children right after a change would include it.
        std::vector<std::string> out;
        for (Object* c : h.infobox->children())
            if (!c->isDestroying()) out.push_back(c->name());
        return out;
    }
    glm::vec4 pictureColour(Object* button) { return button->getComponent<ui::Image>()->color; }
    void clickAt(Object* o) { testing_support::tapUi(world(), *o); }
    // Holds nothing usable until make() has run, so the helpers that read it must come after that
    // call.
    Hud h;
};

TEST_F(HelpTest, OpeningTheWindowBuildsTheIndexAndShowsTheStartPage) {
    make();
    EXPECT_EQ(helpController::instance.get(), nullptr); // not created until first shown
    // The first activation creates the instance and the buttons together, which is why the buttons
    // can be checked without a frame in between.
    uiController::showHelp();
    ASSERT_EQ(help().topicButtons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        Object* b = help().topicButtons[i].get();
        // Button i belongs to topicList[i]; the other tests rely on this when they pick buttons by
        // index.
        EXPECT_EQ(b->name(), help().topicList[i]);
        EXPECT_EQ(b->parent(), h.helpList);
        EXPECT_EQ(b->getComponentInChildren<ui::Text>()->text, help().topicList[i]);
        EXPECT_EQ(b->transform().localScale(), glm::vec3(1));
    }
    EXPECT_EQ(shown(), std::vector<std::string>{"start page"});
    EXPECT_EQ(helpController::instance.get(), &help());
}

TEST_F(HelpTest, OpenHelpAtAnEmptyTopicDoesNothing) {
    make();
    helpController::openHelpAt("");
    EXPECT_FALSE(h.help->activeInHierarchy());
    EXPECT_FALSE(uiController::UIopen);
}

TEST_F(HelpTest, OpenHelpAtShowsAndHighlightsTheTopic) {
    make();
    // Opening the window first brings up the start page and then replaces it with "Doors". Both
    // are children during this frame, and the count is 1 only after the next step.
    helpController::openHelpAt("Doors");
    EXPECT_TRUE(h.help->activeInHierarchy());
    EXPECT_TRUE(uiController::UIopen);
    EXPECT_EQ(shown(), std::vector<std::string>{"Doors page"});
    EXPECT_EQ(pictureColour(help().topicButtons[1].get()), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(pictureColour(help().topicButtons[0].get()), glm::vec4(1));
    step();
    EXPECT_EQ(h.infobox->childCount(), 1u); // the start page has gone at the end of the frame
}

TEST_F(HelpTest, AMissingTopicLeavesTheInfoAreaEmpty) {
    make({"start", "Doors", "Lifts"});
    helpController::openHelpAt("Lifts");
    // The start page is cleared even though nothing takes its place, so the reader is not left
    // with a page of another topic.
    EXPECT_EQ(shown(), std::vector<std::string>{});
    step();
    EXPECT_EQ(h.infobox->childCount(), 0u);
    EXPECT_TRUE(log().contains("help topic \"Lifts\" has no content"));
}

TEST_F(HelpTest, TwoTopicsShowingInOneFrameLeaveOneContent) {
    make();
    uiController::showHelp();
    // With no frame between the two calls, the "Doors" page is still a child when "Phone" is
    // shown. It must already be marked as going, or two pages would count as live.
    help().showTopic("Doors");
    help().showTopic("Phone");
    EXPECT_EQ(shown(), std::vector<std::string>{"Phone page"});
}

TEST_F(HelpTest, ButtonsWithTheSameTextAreAllHighlighted) {
    make({"start", "Doors", "Doors"});
    helpController::openHelpAt("Doors");
    // The highlight goes by the text on the button, not by its position, so the two "Doors"
    // buttons at 1 and 2 both turn red, and clearSelection() has to reset the second as well.
    EXPECT_EQ(pictureColour(help().topicButtons[1].get()), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(pictureColour(help().topicButtons[2].get()), glm::vec4(1, 0, 0, 1));
    help().clearSelection();
    EXPECT_EQ(pictureColour(help().topicButtons[2].get()), glm::vec4(1));
    // Topics are looked up by exact case: "Doors" is found and "doors" is not.
    EXPECT_TRUE(help().topic("Doors"));
    EXPECT_FALSE(help().topic("doors"));
}

TEST_F(HelpTest, SelectingATopicButtonShowsItsContent) {
    make();
    uiController::showHelp();
    step();
    clickAt(help().topicButtons[2].get());
    EXPECT_EQ(shown(), std::vector<std::string>{"Phone page"});
    // The highlight moves with the selection: red on the chosen button, plain white again on the
    // start button.
    EXPECT_EQ(pictureColour(help().topicButtons[2].get()), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(pictureColour(help().topicButtons[0].get()), glm::vec4(1));
    // The close button deselects the topic and closes the window; UIopen stays.
    Object* close = h.help->findChild("Close");
    clickAt(close);
    EXPECT_FALSE(h.help->activeInHierarchy());
    EXPECT_TRUE(uiController::UIopen);
    EXPECT_EQ(world().transcript().contains("hud", "help topic: Phone"), true);
}

class HintTest : public HelpTest {
protected:
    // The Animator sits on the panel's first child, so the box can slide away while the panel
    // itself stays active.
    Animator& box() { return *h.hint->child(0)->getComponent<Animator>(); }
};

TEST_F(HintTest, TheHintBoxSlidesInHalfASecondAfterThePanelIsActivated) {
    make();
    // The panel is switched off and on again so that the delay starts from a known moment.
    h.hint->setActive(false);
    step();
    h.hint->setActive(true);
    // The checks at 0.4 s and 0.6 s lie on either side of the half second, so both an early and a
    // late slide would fail.
    advance(0.4f);
    EXPECT_FALSE(box().getBool("visible"));
    EXPECT_EQ(h.sounds->count("slide"), 0u);
    advance(0.2f);
    EXPECT_TRUE(box().getBool("visible"));
    EXPECT_EQ(h.sounds->count("slide"), 1u);
}

TEST_F(HintTest, ReactivatingAnActivePanelDoesNotReplayTheDelayedShow) {
    make();
    // Lets the delayed show from building the panel finish first, so that its slide is already
    // part of the count taken next.
    advance(1);
    std::size_t slides = h.sounds->count("slide");
    uiController::showHint("Try the door");
    uiController::hintAgain();
    EXPECT_TRUE(box().getBool("visible"));
    // Longer than the half-second delay: a second delayed show would have added a slide by now.
    advance(1);
    EXPECT_EQ(h.sounds->count("slide"), slides);
    EXPECT_EQ(h.controller->hintText->text, "Try the door");
}

TEST_F(HintTest, ReleasingThePointerHidesTheBoxButNotThePanel) {
    make();
    uiController::showHint("Look up");
    // Press and release are set in separate frames, so the release is seen as a change. While the
    // pointer is held the box must stay visible.
    world().input().setPrimary(true);
    step();
    EXPECT_TRUE(box().getBool("visible"));
    world().input().setPrimary(false);
    step();
    EXPECT_FALSE(box().getBool("visible"));
    EXPECT_TRUE(h.hint->activeInHierarchy());
    EXPECT_TRUE(world().transcript().contains("hud", "hint hidden"));
}

TEST_F(HintTest, TheHintButtonOpensHelpAtTheLinkedTopic) {
    make();
    auto& hint = *h.hint->getComponent<hintController>();
    hint.pressed(); // no linked topic
    EXPECT_FALSE(h.help->activeInHierarchy());
    // A static value, so the link can be set without the panel at hand. With it empty, the call
    // above opened nothing.
    hintController::helpLink = "Phone";
    // Goes through the message name this time, reaching the same method that was called directly
    // above.
    h.hint->sendMessage("pressed");
    EXPECT_TRUE(h.help->activeInHierarchy());
    EXPECT_EQ(shown(), std::vector<std::string>{"Phone page"});
}

TEST_F(HelpTest, TheDocumentViewerShowsTheChosenDocument) {
    auto first = std::make_shared<Picture>();
    first->id = "invoice";
    auto second = std::make_shared<Picture>();
    second->id = "receipt";
    // Set before make(), so the viewer has a picture as soon as it is built.
    documentController::documentImage = first;
    make();
    Object* image = h.document->child(0);
    EXPECT_EQ(image->getComponent<ui::Image>()->picture, first);
    uiController::showDocument();
    EXPECT_TRUE(world().transcript().contains("hud", "document: invoice"));
    uiController::hideDocument();
    // Changed while the viewer is hidden; the same image object must take the new picture when the
    // document is shown again.
    documentController::documentImage = second;
    uiController::showDocument();
    step();
    EXPECT_EQ(image->getComponent<ui::Image>()->picture, second);
}

} // namespace
