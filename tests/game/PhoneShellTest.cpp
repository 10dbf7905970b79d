// The phone shell and its two steps: opening applications with their slides and flags, the map
// view's special case, the home button (locked or not), badges, icon locks, and what the
// transcript tells.
#include "PhoneLevel.h"
#include "hud/uiController.h"
#include "phone/activatePhone.h"
#include "phone/mapController.h"
#include "phone/openApplication.h"

using engine::Object;
using phone_level::PhoneTest;
namespace ui = engine::ui;
using step_level::near;
using step_level::Step;

namespace {

// These tests call the shell's static functions or click its buttons, then step frames and compare
// the flags, the visible panels and the transcript. Times are built from slides of 0.5 s, and the
// short extra in calls such as advance(1.1f) carries a test past the last slide. The step tests
// further down drive the same shell through a timeline.
class PhoneShell : public PhoneTest {};

// The shell registers itself while the level is built, but puts its panels away only in the first
// frame, which is why other tests begin with step(). Application 0 counts as current although
// nothing has been opened.
TEST_F(PhoneShell, BeforeItsFirstFramePanelsGoAndThePhoneIsAway) {
    EXPECT_EQ(appManager::instance.get(), shell);
    step();
    for (Object* p : panels) EXPECT_FALSE(p->activeSelf()) << p->name();
    EXPECT_FALSE(mapHome->activeSelf());
    EXPECT_FALSE(appManager::phoneOnscreen);
    EXPECT_EQ(appManager::currentApp.get(), panels[0]);
}

TEST_F(PhoneShell, AnApplicationShowsAfterOneSlideFromAwayAndTwoFromHome) {
    struct Case {
        bool phoneOut;
        double homeGoes; // -1: it never showed
        double panelShows;
    } cases[] = {{false, -1, 0.5}, {true, 0.5, 1.0}};
    for (const Case& c : cases) {
        // Each case rebuilds the level, because the first one leaves an application open.
        SetUp();
        step();
        if (c.phoneOut) appManager::phoneActive(true);
        const double start = now();
        appManager::openApp(2);
        EXPECT_TRUE(uiController::UIopen);
        EXPECT_TRUE(appManager::appOpen);
        EXPECT_TRUE(appManager::openingApp);
        // From away there is no home screen to wait for. Otherwise both waits are measured from
        // the same start, so the panel's 1.0 s includes the 0.5 s in which the home screen leaves.
        if (c.phoneOut) {
            EXPECT_TRUE(near(when([&] { return !homeShown(); }) - start, c.homeGoes));
        }
        EXPECT_TRUE(near(when([&] { return panelShown(2); }) - start, c.panelShows));
        EXPECT_FALSE(appManager::openingApp);
        // phoneOnscreen says whether the phone is in use, not whether the home screen is visible,
        // so opening an application leaves it alone.
        EXPECT_EQ(appManager::phoneOnscreen, c.phoneOut) << "the phone stays in use";
        TearDown();
    }
}

// Other applications set UIopen and appOpen as soon as openApp() is called. The calculator sets
// appOpen only when its slide ends and never sets UIopen here.
TEST_F(PhoneShell, TheCalculatorLeavesTheFlagsUntilItsPanelShows) {
    step();
    appManager::openApp(0);
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_FALSE(appManager::appOpen);
    // The checks at 0.45 s and 0.55 s lie on either side of the 0.5 s slide.
    advance(0.45f);
    EXPECT_FALSE(appManager::appOpen);
    advance(0.1f);
    EXPECT_TRUE(appManager::appOpen);
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_TRUE(panelShown(0));
}

TEST_F(PhoneShell, OpeningTheMapHidesThePhoneAtOnceAndShowsMapHomeUnlessLocked) {
    for (bool onlyMarker : {false, true}) {
        SetUp();
        step();
        appManager::phoneActive(true);
        // The target is 24 units ahead of the player, so he is still walking when the map opens
        // and a stop would be noticed.
        playerController::setDestination({0, 0, 20});
        step(2);
        mapController::onlyUseDestinationMarker = onlyMarker;
        // UIopen is raised first so that the check below proves openApp(1) clears it.
        uiController::UIopen = true;
        appManager::openApp(1);
        // No frame runs between the call and these checks: unlike the other applications, the map
        // has no slide to wait for.
        EXPECT_FALSE(appManager::phoneOnscreen);
        EXPECT_FALSE(homeShown());
        EXPECT_FALSE(uiController::UIopen);
        EXPECT_TRUE(mapController::mapZoom);
        EXPECT_FALSE(appManager::openingApp);
        EXPECT_EQ(mapHome->activeSelf(), !onlyMarker);
        const glm::vec3 before = player->transform().position();
        step(5);
        EXPECT_GT(player->transform().position().z, before.z) << "the map does not stop the player";
        TearDown();
    }
}

TEST_F(PhoneShell, OtherApplicationsStopThePlayer) {
    step();
    playerController::setDestination({0, 0, 20});
    step(2);
    appManager::openApp(2);
    // The position is read before another frame runs, so even one more frame of walking would
    // break the exact comparison.
    const glm::vec3 stopped = player->transform().position();
    step(5);
    EXPECT_EQ(player->transform().position(), stopped);
}

TEST_F(PhoneShell, HomeBringsTheHomeScreenBackAtOnceAndClearsTheAppAfterASlide) {
    step();
    appManager::phoneActive(true);
    appManager::openApp(2);
    advance(1.1f);
    ASSERT_TRUE(panelShown(2));
    int raised = 0;
    // The subscription is keyed by the counter's address, and the counter shows how often the
    // event was raised.
    appManager::homePress.subscribe(engine::SubscriberKey{{}, &raised, {}}, [&raised] { ++raised; });
    // A click takes effect in the next frame, hence the step() before anything is checked.
    click(homeButton);
    step();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(homeShown());
    EXPECT_FALSE(ui::isVisible(*panels[2]));
    // The panel is already hidden here, but the flags wait for the slide, so code reading appOpen
    // still sees an open application for about 0.5 s.
    EXPECT_TRUE(appManager::appOpen) << "until the slide is over";
    advance(0.5f);
    EXPECT_FALSE(appManager::appOpen);
    EXPECT_FALSE(uiController::UIopen);
}

// The lock holds back only the shell's own reaction. The event still goes out because a step may
// be waiting for it, as openApplication does.
TEST_F(PhoneShell, ALockedHomeButtonStillRaisesHomePressButBringsNothingBack) {
    step();
    appManager::openApp(2);
    advance(0.6f);
    appManager::lockHomeButton = true;
    int raised = 0;
    appManager::homePress.subscribe(engine::SubscriberKey{{}, &raised, {}}, [&raised] { ++raised; });
    click(homeButton);
    advance(1);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(homeShown());
    EXPECT_TRUE(panelShown(2));
}

TEST_F(PhoneShell, ShowAndHidePhoneOnlyActWhenThePhoneIsOut) {
    step();
    appManager::showPhone();
    EXPECT_FALSE(appManager::phoneOnscreen);
    EXPECT_FALSE(homeShown());
    appManager::phoneActive(true);
    appManager::openApp(3);
    // Called in the middle of opening, showPhone() must not cancel the application.
    appManager::showPhone(); // while opening
    EXPECT_TRUE(appManager::appOpen);
    advance(1.1f);
    appManager::hidePhone();
    EXPECT_FALSE(appManager::phoneOnscreen);
    // The first hidePhone() took the phone out of use, so this second call and the showPhone()
    // after it have nothing to act on.
    appManager::hidePhone();
    appManager::showPhone();
    EXPECT_FALSE(homeShown());
}

TEST_F(PhoneShell, WhileTheMapIsOpenPhoneActiveIsIgnoredEntirely) {
    step();
    mapController::mapOpen = true;
    // UIopen is set beforehand so that a phoneActive() that did part of its work and cleared it
    // would be caught.
    uiController::UIopen = true;
    appManager::phoneActive(true);
    EXPECT_FALSE(appManager::phoneOnscreen);
    EXPECT_TRUE(uiController::UIopen);
}

// The count is kept in the badge's text, and clearing writes "0" as well as hiding the badge, so
// the next alert starts from 1.
TEST_F(PhoneShell, BadgesCountAsTextAndShowAppsResetsThem) {
    step();
    appManager::addAlert(3);
    appManager::addAlert(3);
    EXPECT_TRUE(badge(3)->activeSelf());
    EXPECT_EQ(count(3), "2");
    appManager::clearAlert(3);
    EXPECT_FALSE(badge(3)->activeSelf());
    EXPECT_EQ(count(3), "0");
    appManager::addAlert(1);
    appManager::addAlert(4);
    appManager::showApps(true);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(badge(i)->activeSelf()) << i;
        EXPECT_EQ(count(i), "0") << i;
    }
    // Only badges that change are told: showApps() resets all five, yet writes lines just for 1
    // and 4, as the others already read "0".
    EXPECT_EQ(lines("phone"),
              (std::vector<std::string>{"badge 3: 1", "badge 3: 2", "badge 3: 0", "badge 1: 1", "badge 4: 1",
                                        "badge 1: 0", "badge 4: 0"}));
}

// Text that can't be read as a number is logged and taken as 0, so the alert itself is still
// counted.
TEST_F(PhoneShell, ABadgeThatIsNotACountCountsFromZero) {
    step();
    badge(2)->child(0)->getComponent<ui::Text>()->text = "lots";
    appManager::addAlert(2);
    EXPECT_EQ(count(2), "1");
    EXPECT_TRUE(log().contains("the badge of home icon 2 reads \"lots\", not a count"));
}

TEST_F(PhoneShell, IdsAndIconsOutsideTheirListsAreLoggedAndSkipped) {
    step();
    // Valid ids run from 0 to 4, so 5 is the first one past the end. A refused id must also leave
    // the current application and the flags as they were.
    for (int id : {-1, 5, 7}) {
        appManager::openApp(id);
        EXPECT_TRUE(log().contains("appManager.openApp(" + std::to_string(id) + ") opened nothing")) << id;
        appManager::addAlert(id);
        appManager::clearAlert(id);
        EXPECT_TRUE(log().contains("appManager.addAlert(" + std::to_string(id) + ") did nothing")) << id;
    }
    EXPECT_EQ(appManager::currentAppID, 0);
    EXPECT_FALSE(appManager::openingApp);
    EXPECT_FALSE(uiController::UIopen);
}

// Two separate button states are used: disableMap() changes interactable, while lockAllButtons()
// changes enabled.
TEST_F(PhoneShell, DisableMapGreysOnlyTheMapIconAndLockAllButtonsSwitchesEveryIconOff) {
    step();
    appManager::disableMap(true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(iconButton(i).interactable(), i != 1) << i;
    appManager::disableMap(false);
    EXPECT_TRUE(iconButton(1).interactable());
    appManager::phoneActive(true);
    appManager::lockAllButtons(true);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(iconButton(i).enabled()) << i;
    click(icons[2]);
    // Opening from the home screen takes 1.0 s, so after 1.5 s a missing panel means the press was
    // ignored and not merely slow.
    advance(1.5f);
    EXPECT_FALSE(panelShown(2)) << "a switched-off icon ignores presses";
    appManager::lockAllButtons(false);
    click(icons[2]);
    advance(1.5f);
    EXPECT_TRUE(panelShown(2));
}

TEST_F(PhoneShell, TheTranscriptTellsWhatThePhoneShows) {
    step();
    appManager::phoneActive(true);
    appManager::openApp(3);
    advance(1.1f);
    click(homeButton);
    advance(0.6f);
    appManager::openApp(2);
    advance(1.1f);
    appManager::closeApp();
    // The second call finds nothing open and adds no line to the transcript.
    appManager::closeApp();
    appManager::phoneActive(false);
    // "home" comes before "app closed: Contacts" because the home screen returns at once while the
    // application is cleared after the slide.
    EXPECT_EQ(lines("phone"),
              (std::vector<std::string>{"phone out", "app opened: Contacts", "home", "app closed: Contacts",
                                        "app opened: Chat", "app closed: Chat", "phone away"}));
}

// --- the steps ------------------------------------------------------------------------------

TEST_F(PhoneShell, ActivatePhoneLocksTheIconsWhenCreatedAndShowsThePhoneAtStart) {
    // One frame is enough for both settings, and showing the phone must not unlock the icons
    // again.
    timeline({{"Phone out", [](Object& t) {
                   auto& a = t.addComponent<activatePhone>();
                   a.showPhoneOnscreen = true;
                   a.lockAppButtons = true;
               }}});
    step();
    EXPECT_TRUE(appManager::phoneOnscreen);
    EXPECT_TRUE(homeShown());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(iconButton(i).enabled()) << i;
}

class OpenApplicationStep : public PhoneShell {
protected:
    // Builds three steps and moves to the second by hand after one frame, so the phone is already
    // coming out when "Open it" starts. "After" lets a test see whether that step has ended.
    void level(std::int32_t app, bool lock = false, bool waitForClick = false) {
        timeline({{"Phone out", [](Object& t) { t.addComponent<activatePhone>().showPhoneOnscreen = true; }},
                  {"Open it",
                   [=](Object& t) {
                       auto& o = t.addComponent<openApplication>();
                       o.applicationID = app;
                       o.lockHomeButton = lock;
                       o.waitForClick = waitForClick;
                   }},
                  {"After", {}}});
        step();
        timeLineController::moveNext();
    }
};

TEST_F(OpenApplicationStep, OpensOnceTheHomeScreenShowsAndEndsAfterHome) {
    level(3);
    // The home screen came out at 0 and is idle 0.5 s later (seen by the step in the frame
    // after its animator got there); the step closes the current application and waits one
    // slide, and the panel follows two slides after that.
    EXPECT_TRUE(near(when([&] { return panelShown(3); }), 0.5 + step_level::frame + 0.5 + 1.0));
    click(homeButton);
    step();
    // Taken after the frame that handled the click, so the 0.5 s below is measured from the step's
    // reaction.
    const double pressed = now();
    EXPECT_FALSE(ui::isVisible(*panels[3]));
    EXPECT_TRUE(near(when([] { return step_level::liveStep("After") != nullptr; }) - pressed, 0.5));
    EXPECT_TRUE(appManager::homePress.empty()) << "the step stops listening";
}

// With the button locked the shell does nothing, so it is the step, listening to homePress, that
// closes the panel and moves on. Compare ALockedHomeButton above, where no step listens and the
// panel stays.
TEST_F(OpenApplicationStep, HomeWhileLockedClosesThePanelAndMovesOnWithoutTheHomeScreen) {
    level(2, true);
    advance(2.1f);
    ASSERT_TRUE(panelShown(2));
    click(homeButton);
    step();
    const double pressed = now();
    EXPECT_FALSE(ui::isVisible(*panels[2]));
    EXPECT_TRUE(near(when([] { return step_level::liveStep("After") != nullptr; }) - pressed, 0.5));
    // A further second makes sure the home screen does not slide in late.
    advance(1);
    EXPECT_FALSE(homeShown());
}

TEST_F(OpenApplicationStep, TheSameApplicationAgainOpensNothing) {
    // The step compares its applicationID with currentAppID, so setting that by hand is enough to
    // make 3 count as already current. The 3 s wait is longer than the 2 s or so a normal opening
    // takes here.
    appManager::currentAppID = 3;
    level(3);
    advance(3);
    EXPECT_FALSE(panelShown(3));
    EXPECT_FALSE(appManager::openingApp);
}

TEST_F(OpenApplicationStep, WithWaitForClickAPressMovesOn) {
    level(2, false, true);
    // At 0.2 s the home screen is still sliding in, so the press moves on even before the
    // application has been opened.
    advance(0.2f);
    world().input().setPrimary(true);
    step();
    EXPECT_NE(step_level::liveStep("After"), nullptr);
}

TEST_F(OpenApplicationStep, CloseApplicationOnlyClosesTheCurrentOne) {
    step();
    appManager::openApp(2);
    advance(0.6f);
    timeline({{"Close", [](Object& t) { t.addComponent<openApplication>().closeApplication = true; }}});
    step();
    EXPECT_FALSE(ui::isVisible(*panels[2]));
    // A step that only closes has nothing to wait for and does not subscribe to homePress.
    EXPECT_TRUE(appManager::homePress.empty());
    // Two more seconds show that it does not go on to open an application.
    advance(2);
    EXPECT_FALSE(panelShown(2));
}

TEST_F(OpenApplicationStep, ItsListeningEndsWithTheStep) {
    level(2);
    // The step is left before it has opened anything, the case in which a forgotten subscription
    // would be easiest to miss.
    timeLineController::moveNext();
    step();
    EXPECT_TRUE(appManager::homePress.empty());
    click(homeButton);
    advance(1);
    // A listener left behind would have answered this home press by moving the timeline past
    // "After".
    EXPECT_NE(step_level::liveStep("After"), nullptr);
}

} // namespace
