// The phone's browser and the price-list step: pages and links, reading a product's price, and
// the step from greying the map to the right product.
#include "PhoneLevel.h"
#include "phone/openPriceList.h"

#include <cmath>

using engine::Object;
using phone_level::PhoneTest;
using step_level::near;
namespace ui = engine::ui;

namespace {

// Application 4 is the browser and its panel is panels[4]. In the pages list, index 0 is the
// cleaning page and index 1 the office page; the search page is the home page and is kept apart
// from them.
class Browser : public PhoneTest {
protected:
    void openBrowser() {
        appManager::openApp(4);
        ASSERT_GT(when([this] { return panelShown(4); }), 0);
        step();
    }
    void press(const std::string& name) {
        click(inBrowser(name));
        step();
    }
    // Returns the set-up function of a timeline step. The price is captured by value, because the
    // function runs after this call has returned.
    static std::function<void(Object&)> priceList(float price) {
        return [price](Object& t) { t.addComponent<openPriceList>().correctPrice = price; };
    }
};

// Spaces around the text are ignored, then the first character is dropped whatever it is: "12.50"
// loses its 1 and gives 2.5. The euro sign takes several bytes in UTF-8 but still counts as one
// character. What remains must be a number to its end, so "1,50" gives NaN.
TEST_F(Browser, PricesAreReadAfterTheirCurrencySign) {
    struct Case {
        const char* text;
        float price; // NaN: none
    } cases[] = {{"$12.50", 12.5f}, {"€7.25", 7.25f}, {" $3 ", 3}, {"12.50", 2.5f},
                 {"$twelve", NAN},  {"$", NAN},       {"", NAN},   {"$1,50", NAN}};
    for (const Case& c : cases) {
        const float got = browserController::price(c.text);
        // NaN does not compare equal to itself, so the cases without a price need their own check.
        if (std::isnan(c.price))
            EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
        else
            EXPECT_EQ(got, c.price) << c.text;
    }
}

TEST_F(Browser, ItOpensOnTheHomePageWithoutTheHomeControl) {
    step();
    openBrowser();
    EXPECT_TRUE(searchPage->activeSelf());
    EXPECT_FALSE(browserHome->activeSelf());
    press("Office link");
    EXPECT_TRUE(pages[1]->activeSelf());
    EXPECT_FALSE(searchPage->activeSelf());
    EXPECT_TRUE(browserHome->activeSelf());
    appManager::closeApp();
    advance(0.2f);
    openBrowser();
    EXPECT_TRUE(searchPage->activeSelf()) << "opened again: home, whatever page was open";
    EXPECT_FALSE(pages[1]->activeSelf());
    EXPECT_FALSE(browserHome->activeSelf());
    press("Cleaning link");
    press("Browser home");
    EXPECT_TRUE(searchPage->activeSelf());
    EXPECT_FALSE(pages[0]->activeSelf());
    // Opening the browser again and pressing its home control each write a line for the search
    // page, so it appears three times.
    EXPECT_EQ(lines("browser"),
              (std::vector<std::string>{"page: Search page", "page: Office page", "page: Search page",
                                        "page: Cleaning page", "page: Search page"}));
}

TEST_F(Browser, ALinkThatIsNotListedOpensTheFirstPage) {
    // This button calls the same "pressed" operation on the browser's panel as a real link would,
    // but it is not in the browser's list of links. The browser then falls back to page 0.
    hud_level::button(world(), *searchPage, "Stray link", {0, 0}, panels[4], "pressed");
    step();
    openBrowser();
    press("Stray link");
    EXPECT_TRUE(pages[0]->activeSelf());
    EXPECT_FALSE(pages[1]->activeSelf());
}

// No price-list step is running, so nobody listens for a product: neither answer sound plays and
// no product line is written.
TEST_F(Browser, AProductPressedWithNoQuestionWaitingDoesNothing) {
    step();
    openBrowser();
    press("Cleaning link");
    press("Buy mop head");
    EXPECT_TRUE(sounds->times("wrong").empty());
    EXPECT_TRUE(sounds->times("right").empty());
    EXPECT_EQ(lines("browser").back(), "page: Cleaning page");
}

// The same fixture under its own suite name, for the tests that run a price-list step.
class PriceList : public Browser {};

TEST_F(PriceList, TheMapIsGreyedUntilTheRightProductAndAWrongOneOnlySounds) {
    // Opens the chat before the step starts, so that the step has an open application to close.
    appManager::openApp(2);
    timeline({{"Price", priceList(12.5f)}, {"After", {}}});
    step();
    EXPECT_FALSE(iconButton(1).interactable());
    EXPECT_FALSE(ui::isVisible(*panels[2])) << "the chat was closed";
    EXPECT_TRUE(near(when([] { return appManager::phoneOnscreen; }), 0.5));
    click(icons[4]);
    advance(1.1f);
    ASSERT_TRUE(panelShown(4));
    press("Cleaning link");
    // The bucket costs 4.99 and the step waits for 12.5, so the step stays live, the map icon
    // stays grey and a further product can be chosen.
    press("Buy bucket");
    EXPECT_EQ(sounds->times("wrong").size(), 1u);
    EXPECT_EQ(answerManager::instance->wrongCount, 0) << "not counted against the learner";
    EXPECT_FALSE(iconButton(1).interactable());
    EXPECT_EQ(step_level::liveStep("After"), nullptr);
    press("Buy mop head");
    EXPECT_EQ(sounds->times("right").size(), 1u);
    EXPECT_TRUE(iconButton(1).interactable());
    EXPECT_FALSE(ui::isVisible(*panels[4])) << "the browser closes";
    step();
    EXPECT_NE(step_level::liveStep("After"), nullptr);
    // The right answer also ends the subscription, so later presses on products reach no one.
    EXPECT_TRUE(browserController::onSelectedProduct.empty());
    EXPECT_EQ(lines("browser"), (std::vector<std::string>{"page: Search page", "page: Cleaning page",
                                                          "product: 4.99", "product: 12.5"}));
    EXPECT_EQ(lines("answer"), (std::vector<std::string>{"chose 4.99: wrong", "chose 12.5: right"}));
}

TEST_F(PriceList, ATextWithoutANumberIsAWrongProduct) {
    timeline({{"Price", priceList(12.5f)}});
    advance(0.6f);
    openBrowser();
    press("Cleaning link");
    // The first child of the row holds the price text. Without its "$" it reads "ask us", which
    // gives no number and so cannot match the 12.5 that is asked for.
    inBrowser("mop head row")->child(0)->getComponent<ui::Text>()->text = "$ask us";
    press("Buy mop head");
    EXPECT_EQ(sounds->times("wrong").size(), 1u);
    EXPECT_EQ(lines("browser").back(), "product: no price in \"$ask us\"");
}

TEST_F(PriceList, TheListeningEndsWithTheStep) {
    timeline({{"Price", priceList(12.5f)}, {"After", {}}});
    advance(0.6f);
    EXPECT_FALSE(browserController::onSelectedProduct.empty());
    // Leaves the step without an answer; the subscription must go with the step and not wait for
    // the right product.
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(browserController::onSelectedProduct.empty());
}

} // namespace
