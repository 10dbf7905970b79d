// The screen fader: fades to and from black, the delayed reveal and blinks.
#include "common/Fixture.h"
#include "game/HudLevel.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::frame;

namespace {

class ScreenFaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hud = hud_level::build(world());
        step();
    }
    // Asks for the whole hierarchy, so the cover also counts as inactive when a parent is switched
    // off.
    bool coverActive() const { return hud.fader->activeInHierarchy(); }
    // Seconds of frames until the cover is inactive again.
    float secondsUntilClear() {
        float start = now();
        stepUntil([&] { return !coverActive(); });
        return now() - start;
    }
    hud_level::Hud hud;
};

TEST_F(ScreenFaderTest, TheCoverStartsOpaqueAndHidden) {
    EXPECT_FALSE(coverActive());
    EXPECT_FLOAT_EQ(screenFader::opacity(), 1);
    EXPECT_EQ(screenFader::instance.get(), hud.canvas->getComponent<screenFader>());
}

TEST_F(ScreenFaderTest, FadeInBeforeAnyFadeToClearIsBlackAtOnce) {
    screenFader::fadeIn();
    EXPECT_TRUE(coverActive());
    EXPECT_FLOAT_EQ(screenFader::opacity(), 1);
    advance(2);
    EXPECT_TRUE(coverActive());
    EXPECT_TRUE(uiController::UIopen);
}

TEST_F(ScreenFaderTest, FadeOutOnAClearCoverEndsAfterOneFrame) {
    // The cover starts opaque, so it is made clear by hand. The fade then has nothing left to do
    // and should end at the next frame.
    hud.fader->getComponent<ui::Image>()->color = {0, 0, 0, 0};
    screenFader::fadeOut();
    EXPECT_TRUE(uiController::UIopen);
    EXPECT_TRUE(coverActive());
    step();
    EXPECT_FALSE(coverActive());
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_EQ(screenFader::opacity(), 0);
}

TEST_F(ScreenFaderTest, FadeInThenFadeOutTakeAboutASecondEach) {
    hud.fader->getComponent<ui::Image>()->color = {0, 0, 0, 0};
    screenFader::fadeIn();
    float start = now();
    // Waits for full opacity and not for the cover to hide, since it stays up after fading in. Two
    // frames of tolerance allow for frame steps not landing on the exact second.
    stepUntil([] { return screenFader::opacity() >= 1; });
    EXPECT_NEAR(now() - start, 1.0f, 2 * frame);
    EXPECT_TRUE(uiController::UIopen);
    screenFader::fadeOut();
    EXPECT_NEAR(secondsUntilClear(), 1.0f, 3 * frame);
    EXPECT_FALSE(uiController::UIopen);
    EXPECT_EQ(screenFader::opacity(), 0);
}

TEST_F(ScreenFaderTest, TwoBlinksInOneFrameEndTogetherAfterHalfASecond) {
    screenFader::blink();
    screenFader::blink();
    // Each call starts its own routine, so two run side by side. The cover may clear after half a
    // second, not after two blinks in a row.
    std::size_t routines = world().scheduler().liveRoutines();
    EXPECT_EQ(routines, 2u);
    EXPECT_NEAR(secondsUntilClear(), 0.5f, 2 * frame);
    EXPECT_EQ(world().scheduler().liveRoutines(), 0u); // both ended in the same frame
    EXPECT_FALSE(uiController::UIopen);
}

TEST_F(ScreenFaderTest, FromBlackScreenHoldsBlackForOneAndAHalfSeconds) {
    hud.fader->getComponent<ui::Image>()->color = {0, 0, 0, 0};
    screenFader::fromBlackScreen();
    EXPECT_FLOAT_EQ(screenFader::opacity(), 1);
    // Stops one frame short of the end of the hold, the last moment that must still be fully
    // black.
    advance(1.5f - frame);
    EXPECT_FLOAT_EQ(screenFader::opacity(), 1);
    // The hold of 1.5 seconds and the fade of about one second make 2.5 in all.
    float total = 1.5f - frame + secondsUntilClear();
    EXPECT_NEAR(total, 2.5f, 3 * frame);
    EXPECT_FALSE(uiController::UIopen);
}

TEST_F(ScreenFaderTest, WithoutAFaderTheOperationsDoNothing) {
    // The fader component sits on the canvas, so it goes with it. The calls must then return
    // without opening the UI state, which nothing would close again.
    hud.canvas->destroy();
    step();
    screenFader::blink();
    screenFader::fadeIn();
    EXPECT_FALSE(uiController::UIopen);
}

} // namespace
