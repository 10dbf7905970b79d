// A HUD written as a level file (tests/level/hud) loads with every panel, control and listener
// in place, and plays like one built in code: the prompt's buttons, help topics from content,
// the hint panel and the transcript.
#include "common/UiClick.h"
#include "engine/Animator.h"
#include "engine/ui/Ui.h"
#include "hud/helpController.h"
#include "hud/hintController.h"
#include "hud/screenFader.h"
#include "hud/uiController.h"
#include "level/Support.h"
#include "phone/chatController.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The HUD is loaded from its level folder and run for one frame before each test, so the tests see
// panels after their start-up code has shown or hidden them. They reach objects by path, press
// buttons through real pointer taps, and read the outcome from the objects or from the
// transcript's HUD lines.
class HudLevelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set before loading, since the canvas takes its positions from the screen size.
        world().screen = {800, 600};
        auto level = Level::load(level_support::sourceDir() / "tests" / "level" / "hud");
        ASSERT_TRUE(level) << level_support::describe(level.error());
        level->install(world());
        ASSERT_TRUE(world().loadSceneNow("hud"));
        step();
        hud = uiController::instance.get();
        ASSERT_NE(hud, nullptr);
    }
    // Walks a slash-separated path: the first part is matched against the world's roots, each
    // later part against the object found so far. Unlike the world's own lookup it also reaches
    // inactive objects, which the hidden panels need. The path must exist, as a reference is
    // returned.
    Object& find(const std::string& path) {
        Object* o = nullptr;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            // For "HUD/Fader" the first pass takes the three characters before the slash. The
            // second starts at 4, finds no further slash and takes the rest.
            std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!o) {
                // The loop does not stop at a match, so of several roots with one name the last is
                // used.
                for (Object* r : world().roots())
                    if (r->name() == part) o = r;
            } else {
                o = o->findChild(part);
            }
            // A missing part ends the walk with a null object. Going on would start again at the
            // roots with the next part.
            if (!o || end == std::string::npos) break;
            start = end + 1;
        }
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void clickOn(Object& o) { testing_support::tapUi(world(), o); }
    // Keeps the order of the transcript but drops other channels, so that a test can compare the
    // whole list of HUD messages.
    std::vector<std::string> hudLines() const {
        std::vector<std::string> out;
        for (auto& l : engine::world().transcript().lines())
            if (l.channel == "hud") out.push_back(l.text);
        return out;
    }
    uiController* hud = nullptr;
};

TEST_F(HudLevelTest, EveryAuthoredFieldResolves) {
    // Addresses are compared, so a reference resolved to another object's text would fail even if
    // it looked the same.
    EXPECT_EQ(hud->messText.get(), find("HUD/Message/box/Text").getComponent<ui::Text>());
    EXPECT_EQ(hud->promptYesMessage.get(), find("HUD/Prompt/Window/Yes/Text").getComponent<ui::Text>());
    EXPECT_EQ(uiController::chatControl.get(), find("HUD/Contacts").getComponent<chatController>());
    EXPECT_EQ(uiController::chatBaseHeight, 40);
    EXPECT_EQ(screenFader::instance->fader.get(), &find("HUD/Fader"));
    EXPECT_FALSE(find("HUD/Fader").activeSelf());
    auto& yes = *find("HUD/Prompt/Window/Yes").getComponent<ui::Button>();
    EXPECT_EQ(yes.colors.pressedColor, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    ASSERT_EQ(yes.clickCalls.size(), 1u);
    // The call is aimed at the HUD's root object and not at the button that holds it.
    EXPECT_EQ(yes.clickCalls[0].target.get(), &find("HUD"));
    auto& message = *find("HUD/Message").getComponent<ui::RectTransform>();
    EXPECT_EQ(message.anchoredPosition3D(), glm::vec3(0, 200, 0));
    // The anchored offset counts from the middle of the 800 by 600 screen: (400, 300) + (0, 200) =
    // (400, 500).
    EXPECT_EQ(message.transform().position(), glm::vec3(400, 500, 0));
    auto& field = *find("HUD/Contacts/Login").getComponent<ui::InputField>();
    EXPECT_EQ(field.contentType, ui::ContentType::Password);
    EXPECT_EQ(field.characterLimit, 12);
    auto& toggle = *find("HUD/Contacts/Login").getComponent<ui::Toggle>();
    EXPECT_TRUE(toggle.isOn());
    // The two flags are independent: a toggle can be on and still refuse input.
    EXPECT_FALSE(toggle.interactable());
    auto* view = find("HUD/Contacts/Chat view").getComponent<ui::ScrollView>();
    EXPECT_EQ(view->content.get(), find("HUD/Contacts/Chat view/List").getComponent<ui::RectTransform>());
    // Created and first-frame state: contacts shown, menu bar, prompt, plot and avatars hidden.
    EXPECT_TRUE(find("HUD/Contacts").activeSelf());
    EXPECT_FALSE(find("HUD/Menu bar").activeSelf());
    EXPECT_FALSE(find("HUD/Prompt").activeSelf());
    EXPECT_FALSE(find("HUD/Plot").activeSelf());
    EXPECT_FALSE(find("HUD/Avatars").activeSelf());
}

TEST_F(HudLevelTest, ThePromptAnswersThroughItsAuthoredButtons) {
    int yes = 0;
    uiController::yesPress.subscribe(SubscriberKey{{}, &yes, {}}, [&yes] { ++yes; });
    uiController::showPrompt("Leave the level?", "Leave", "Stay");
    // One frame lets the window's animator enter its shown state before the button is tapped.
    step();
    EXPECT_TRUE(find("HUD/Prompt/Window").getComponent<Animator>()->isInState("shown"));
    clickOn(find("HUD/Prompt/Window/Yes"));
    EXPECT_EQ(yes, 1);
    // Closing takes time after the answer, so the panel is checked only once 2.1 seconds have
    // passed. The callback, by contrast, has run as soon as the tap returns.
    advance(2.1f);
    EXPECT_FALSE(find("HUD/Prompt").activeSelf());
    EXPECT_EQ(hudLines(), (std::vector<std::string>{"prompt: Leave the level? [Leave] [Stay]",
                                                    "prompt answered: Leave", "prompt hidden"}));
}

TEST_F(HudLevelTest, TheHintButtonOpensHelpAtTopicsFromContent) {
    // Set before the hint appears. The help button carries no topic of its own, and this link
    // decides which page opens.
    hintController::helpLink = "Doors";
    uiController::showHint("Try the door");
    advance(0.6f);
    EXPECT_TRUE(find("HUD/Hint/hintbox").getComponent<Animator>()->getBool("visible"));
    clickOn(find("HUD/Hint/hintbox/Help button"));
    Object& help = find("HUD/Help");
    EXPECT_TRUE(help.activeInHierarchy());
    Object& info = find("HUD/Help/Info");
    // One child means that the page of the chosen topic is the area's whole content.
    ASSERT_EQ(info.childCount(), 1u);
    EXPECT_EQ(info.child(0)->name(), "Doors page");
    Object& topics = find("HUD/Help/Topics");
    ASSERT_EQ(topics.childCount(), 3u);
    // "Doors" is the second of three topics, and red marks the button of the one being shown.
    EXPECT_EQ(topics.child(1)->getComponent<ui::Image>()->color, glm::vec4(1, 0, 0, 1));
    // The topic buttons stack from the top of the list.
    ui::Canvas::forceUpdateCanvases();
    // Corner 1 is an upper corner. The layout has to be brought up to date first, or the corners
    // of newly made buttons would not be in place.
    float top = topics.getComponent<ui::RectTransform>()->worldCorners()[1].y;
    // There is a gap of 4 above each button and a button is 30 high, so the second one starts 4 +
    // 30 + 4 = 38 below the top.
    EXPECT_FLOAT_EQ(topics.child(0)->getComponent<ui::RectTransform>()->worldCorners()[1].y, top - 4);
    EXPECT_FLOAT_EQ(topics.child(1)->getComponent<ui::RectTransform>()->worldCorners()[1].y,
                    top - 4 - 30 - 4);
    // "Lifts" has no content: choosing it empties the info area.
    clickOn(*topics.child(2));
    EXPECT_EQ(info.childCount(), 0u);
    clickOn(find("HUD/Help/Close"));
    EXPECT_FALSE(help.activeInHierarchy());
    auto lines = hudLines();
    // Searched for rather than compared as a whole list, because the hint and the later clicks may
    // add HUD lines too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "help topic: Doors"), lines.end());
}

} // namespace
