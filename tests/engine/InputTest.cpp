// Input sampling: what a feeder does between two frames is seen, one change per frame, so no
// press or release is lost; touches keep their finger and report their movement per frame.
#include "common/Fixture.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;

namespace {

using InputTest = EngineTest;

// One frame of the primary button as behaviours read it: D down, H held, U up, - nothing.
std::string primaryState(const Input& in) {
    // Down and held go together in the frame of a press, giving "DH-", while the frame of a
    // release reads "--U", no longer held.
    std::string s;
    s += in.primaryDown() ? 'D' : '-';
    s += in.primaryHeld() ? 'H' : '-';
    s += in.primaryUp() ? 'U' : '-';
    return s;
}

TEST_F(InputTest, EveryPressAndReleaseFedBetweenFramesIsSeen) {
    struct Case {
        const char* what;
        bool startHeld;
        std::vector<bool> fed; // setPrimary calls before the first of the frames below
        std::vector<std::string> frames;
    };
    // Each change takes a frame of its own. The double tap feeds four changes before the first
    // frame, and they come out as down, up, down, up over four frames, with a quiet fifth. Feeding
    // the state the button already has uses up no frame.
    const Case cases[] = {
        {"press", false, {true}, {"DH-", "-H-", "-H-"}},
        {"release", true, {false}, {"--U", "---", "---"}},
        {"tap between two frames", false, {true, false}, {"DH-", "--U", "---"}},
        {"release and press again while held", true, {false, true}, {"--U", "DH-", "-H-"}},
        {"double tap between two frames",
         false,
         {true, false, true, false},
         {"DH-", "--U", "DH-", "--U", "---"}},
        {"press, release, press", false, {true, false, true}, {"DH-", "--U", "DH-", "-H-"}},
        {"repeated state is no change", false, {true, true}, {"DH-", "-H-"}},
        {"nothing", false, {}, {"---", "---"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh run, so held buttons or waiting changes do not leak into the
        // next. The input is fetched again after it.
        engine::resetRun();
        Input& in = world().input();
        if (c.startHeld) {
            in.setPrimary(true);
            // The first frame shows the press and the second plain holding, so the press itself is
            // not part of the frames compared below.
            step(2);
        }
        // All changes are fed before any frame runs; a step in between would hide a lost change.
        for (bool held : c.fed) in.setPrimary(held);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            step();
            seen.push_back(primaryState(in));
        }
        EXPECT_EQ(seen, c.frames);
    }
}

TEST_F(InputTest, KeysTextAndPointerFedBetweenFramesBelongToTheNextFrameOnly) {
    Input& in = world().input();
    // This first frame sets the starting point for the movement: from (10, 20) to (15, 18) is the
    // (5, -2) checked below.
    in.setPointer({10, 20});
    step();
    in.pressKey("Escape");
    in.pressKey("Return");
    in.typeText("ab");
    // Text typed in several pieces before one frame is joined in order, giving "abc".
    in.typeText("c");
    in.setPointer({15, 18});
    EXPECT_FALSE(in.keyDown("Escape")) << "nothing changes before the frame samples it";
    step();
    EXPECT_TRUE(in.keyDown("Escape"));
    EXPECT_TRUE(in.keyDown("Return"));
    EXPECT_FALSE(in.keyDown("Tab"));
    EXPECT_EQ(in.typedText(), "abc");
    EXPECT_EQ(in.pointerPosition(), glm::vec2(15, 18));
    EXPECT_EQ(in.pointerDelta(), glm::vec2(5, -2));
    // A frame with nothing fed clears the keys, the text and the movement, but the pointer stays
    // where it was.
    step();
    EXPECT_TRUE(in.keysDown().empty());
    EXPECT_EQ(in.typedText(), "");
    EXPECT_EQ(in.pointerPosition(), glm::vec2(15, 18));
    EXPECT_EQ(in.pointerDelta(), glm::vec2(0, 0));
}

TEST_F(InputTest, TeleportButtonIsSeenLikeThePrimaryButton) {
    Input& in = world().input();
    in.setTeleport(true);
    // Press and release both come before the first frame. The press is reported there and the
    // release waits for the next.
    in.setTeleport(false);
    step();
    EXPECT_TRUE(in.teleportDown() && in.teleportHeld());
    EXPECT_FALSE(in.primaryDown()) << "the buttons are apart";
    step();
    EXPECT_TRUE(in.teleportUp());
    EXPECT_FALSE(in.teleportHeld());
}

TEST_F(InputTest, TouchesBeginMoveStandAndEndOncePerFinger) {
    Input& in = world().input();
    // Writes finger and phase in the order touches() lists them, so the strings also pin down that
    // order. A phase other than began, moved or ended is written as S.
    auto phases = [&in] {
        std::string s;
        for (const Touch& t : in.touches())
            s += fmt::format("{}{} ", t.fingerId,
                             t.phase == TouchPhase::Began   ? 'B'
                             : t.phase == TouchPhase::Moved ? 'M'
                             : t.phase == TouchPhase::Ended ? 'E'
                                                            : 'S');
        return s;
    };
    in.setTouch(0, {100, 100});
    step();
    EXPECT_EQ(phases(), "0B ");
    // A new touch has no earlier position to be measured from, so its movement is zero.
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(0, 0));
    in.setTouch(0, {110, 95});
    in.setTouch(1, {300, 300});
    step();
    EXPECT_EQ(phases(), "0M 1B ");
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(10, -5));
    EXPECT_TRUE(in.touches()[0].moved());
    // The lifted finger stays in the list for one more frame as ended, after the standing one. It
    // therefore sits at index 1 below and still counts towards the two touches.
    in.releaseTouch(0);
    step();
    EXPECT_EQ(phases(), "1S 0E ");
    EXPECT_EQ(in.touches()[1].position, glm::vec2(110, 95)) << "ends where it was lifted";
    EXPECT_EQ(in.touchCount(), 2);
    step();
    EXPECT_EQ(phases(), "1S ");
    in.releaseTouch(1);
    // Releasing an unknown finger must not add a touch. Of the two frames that follow, the first
    // still lists finger 1 as ended and the second drops it.
    in.releaseTouch(7); // never down
    step();
    step();
    EXPECT_EQ(in.touchCount(), 0);
}

} // namespace
