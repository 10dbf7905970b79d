// The phone's calculator: its display rules key by key, OK handing the number to a waiting
// question, its keyboard, a fresh start whenever it shows, and the title bar that drags a panel.
#include "common/UiClick.h"
#include "game/QuestionLevel.h"
#include "phone/DragTitleBar.h"

using namespace engine;
using question_level::QuestionTest;

namespace {

// A question waiting for the calculator's number.
struct Listener : Behaviour {
    ENGINE_BEHAVIOUR(Listener)
    std::vector<float>* heard = nullptr;
    void calc(float f) { heard->push_back(f); }
};

class Calc : public QuestionTest {
protected:
    Object& panel() { return calculator->gameObject(); }
    void keys(const std::string& typed) { calculator_level::press(*calculator, typed); }
    std::string memory() { return calculator->memoryText->text; }
    bool okShown() { return calculator->okbutton->activeSelf(); }
    // Opens the calculator as a question does and waits until it shows.
    void open() {
        appManager::openApp(0);
        advance(1.1f);
        ASSERT_TRUE(calculator->shown());
    }
};

TEST_F(Calc, KeysFollowTheDisplayRules) {
    struct Case {
        const char* keys;
        const char* display;
        const char* memory = "";
    } cases[] = {
        {"123456789", "12345678"}, // the ninth digit is ignored
        {".", "0."},
        {".5", "0.5"},
        {"1.2.3", "1.23"}, // a second "." is ignored
        {"00", "0"},
        {"1/3=", "0.3333333"},
        {"200+10%", "20"},
        {"200+10%=", "220"},
        {"99999999+1=", "NaN"},
        {"99999999+1=n", "NaN"}, // a later key reads "NaN" and carries on
        {"5/0=", "Infinity"},
        {"2+3==", "8"},  // "=" again repeats the last operation
        {"2+3=4+", "5"}, // the typed 4 is dropped: the "=" state is still set
        {"2+3c4=", "6"}, // C keeps the total and the operation
        {"9r", "3"},
        {"5n", "-5"},
        {"5M", "5", "M"},
        {"5MX", "5", ""}, // MC shows the entry again
        {"5Mc1R", "5", "M"},
        {"5M3m", "3", "M"}, // 5 - 3 in memory
        {"5ME", "0", ""},   // CE clears the memory too
        {"1.5*4-1=", "5"},
    };
    for (auto& c : cases) {
        calculator->CEPressed();
        keys(c.keys);
        EXPECT_EQ(calculator->display(), c.display) << c.keys;
        EXPECT_EQ(calculator->outputText->text, c.display) << c.keys;
        EXPECT_EQ(memory(), c.memory) << c.keys;
    }
}

TEST_F(Calc, FormatsUpToEightDigits) {
    struct Case {
        double n;
        const char* text;
    } cases[] = {
        {0, "0"},           {0.5, "0.5"},        {-0.25, "-0.25"},          {0.123456789, "0.1234568"},
        {1e-9, "0"},        {12.5, "12.5"},      {1234.56789, "1234.5679"}, {99999999, "99999999"},
        {100000000, "NaN"}, {-123456789, "NaN"}, {-1.0 / 0.0, "-Infinity"}};
    for (auto& c : cases) EXPECT_EQ(Calculator::formatNumber(c.n), c.text) << c.n;
}

TEST_F(Calc, OkShowsOnlyAfterEqualsAndSendsTheDisplayAsAFloat) {
    std::vector<float> heard;
    auto& listener = object("Question").addComponent<Listener>();
    listener.heard = &heard;
    open();
    EXPECT_FALSE(okShown());
    keys("1/3");
    EXPECT_FALSE(okShown());
    keys("=");
    EXPECT_TRUE(okShown());
    Calculator::onCalc.subscribe(&listener, &Listener::calc);
    world().input().clickUi(calculator->okbutton->id());
    step();
    EXPECT_EQ(heard, std::vector<float>{0.3333333f});
    EXPECT_FALSE(hud_level::visible(&panel())) << "the panel slides out";
    EXPECT_FALSE(appManager::appOpen) << "no application shows";
    EXPECT_TRUE(said("answer", "calculator: OK 0.3333333"));

    // With no listener OK still slides the panel out and, 0.5 s later, brings the home screen
    // back when the phone is out.
    Calculator::onCalc.unsubscribe(&listener, &Listener::calc);
    appManager::phoneActive(true);
    open();
    keys("7=");
    calculator->OKButtonPressed();
    Object* home = appManager::instance->phone.get();
    step();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(hud_level::visible(home)) << "the home screen slid away when the calculator opened";
    advance(0.5f);
    EXPECT_TRUE(hud_level::visible(home));
}

TEST_F(Calc, StartsAfreshWheneverItShowsAndTakesKeysOnlyThen) {
    open();
    keys("10+2.49=");
    calculator->OKButtonPressed();
    step();
    world().input().pressKey("5"); // hidden: not taken
    step();
    EXPECT_EQ(calculator->display(), "12.49");
    open();
    EXPECT_EQ(calculator->display(), "0") << "shown again without being enabled again";
    keys("12.5=");
    EXPECT_EQ(calculator->display(), "12.5") << "not 24.99";
    auto lines = transcript("answer");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "calculator: 0"), 2) << "each opening shows 0";
    EXPECT_TRUE(said("answer", "calculator: 12.49"));
    EXPECT_TRUE(said("answer", "calculator: OK 12.49"));
}

TEST_F(Calc, KeyboardKeysClickTheirKeysInChildOrder) {
    open();
    for (const char* k : {"1", "2", ".", "5", "="}) {
        world().input().pressKey(k);
        step();
    }
    EXPECT_EQ(calculator->display(), "12.5");
    EXPECT_TRUE(okShown());
    // Keys that go down in one frame are clicked in the order of the keys, not of the presses.
    world().input().pressKey("escape");
    step();
    world().input().pressKey("2");
    world().input().pressKey("1");
    step();
    EXPECT_EQ(calculator->display(), "12");
    EXPECT_EQ(world().find("Key ×")->findChild("Text")->getComponent<ui::Text>()->text, "×");
    world().input().pressKey("enter"); // OK is hidden until "="
    step();
    EXPECT_TRUE(calculator->shown());
}

TEST_F(Calc, ResetPresetsTheEntry) {
    calculator->reset(42.5);
    EXPECT_EQ(calculator->display(), "42.5");
    EXPECT_FALSE(okShown());
    keys("+1=");
    EXPECT_EQ(calculator->display(), "43.5");
}

TEST_F(Calc, TitleBarDragsItsPanelByThePointersMove) {
    Object* bar = &hud_level::element(world(), &panel(), "Title bar", {0, 200}, {400, 40});
    bar->setActive(false);
    bar->addComponent<ui::Image>();
    bar->addComponent<DragTitleBar>().dragContent = &panel();
    bar->setActive(true);
    appManager::openApp(0);
    advance(1.1f);
    auto* rect = panel().getComponent<ui::RectTransform>();
    const glm::vec3 before = rect->localPosition();
    const glm::vec2 at = testing_support::uiCentre(*bar);
    world().input().setPointer(at);
    step();

    world().input().setPrimary(true);
    step();
    for (int i = 1; i <= 5; ++i) {
        world().input().setPointer(at + glm::vec2(10 * i, -4 * i));
        step();
    }
    world().input().setPrimary(false);
    step();
    EXPECT_EQ(rect->localPosition(), before + glm::vec3(50, -20, 0));
}

} // namespace
