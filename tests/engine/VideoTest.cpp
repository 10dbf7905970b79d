// The video player stand-in: plays for its authored length from each enabling, then sends its
// end calls once; disabling stops it without them.
#include "engine/Video.h"

#include "common/Fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// ENGINE_MESSAGES lists `ended`, so the call that onEnd names by string can reach it. The times
// kept in `at` show both how often and when it came.
class Ends : public Behaviour {
    ENGINE_BEHAVIOUR(Ends)
public:
    std::vector<double> at;
    static void describe(ClassBuilder<Ends>& c) { ENGINE_MESSAGES(c, ended); }
    void ended() { at.push_back(world().clock().time()); }
};

using VideoTest = EngineTest;

TEST_F(VideoTest, PlaysItsLengthThenSendsItsEndCallsOnce) {
    Object& listener = world().createObject("Titles");
    auto& ends = listener.addComponent<Ends>();
    Object& screen = world().createObject("Video");
    // Inactive while it is set up, so that the length and the end calls are in place before the
    // first enabling.
    screen.setActive(false);
    auto& video = screen.addComponent<VideoPlayer>();
    video.length = 2;
    video.onEnd = {{&listener, "ended", {}}};
    advance(1);
    screen.setActive(true); // plays from t = 1
    EXPECT_TRUE(video.isPlaying());
    advance(1.5f);
    EXPECT_NEAR(video.time(), 1.5f, 1e-4f);
    advance(1);
    EXPECT_FALSE(video.isPlaying());
    ASSERT_EQ(ends.at.size(), 1u);
    // Enabled at 1 with a length of 2, so the end falls at 3, give or take a frame and a half.
    EXPECT_NEAR(ends.at[0], 3, 1.5 * testing_support::frame);

    // Had the second enabling resumed at 1, another 1.5 seconds would pass the length of 2 and
    // send a second end call.
    video.play();
    advance(1);
    screen.setActive(false);
    screen.setActive(true);
    EXPECT_TRUE(video.isPlaying()) << "enabled again: from the start";
    advance(1.5f);
    screen.setActive(false);
    advance(1);
    EXPECT_EQ(ends.at.size(), 1u) << "a video stopped before its end sends nothing";
}

} // namespace
