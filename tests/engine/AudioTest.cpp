// Audio sources: playing state follows the frame clock and the clip's length.
#include "engine/Audio.h"

#include "common/Fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Lets the simulated clock run over clips that are given just an id and a length, and reads the
// playing state back from the source. The fixture creates one speaker on first use and returns the
// same source afterwards, so a test sets a clip, plays it, moves time and checks. The later tests
// look at the same calls from outside: through an installed output that records what it is told,
// and through the transcript, which leaves out what cannot be heard. Clip ids are what both of
// these write down.
ClipRef clip(float length, const std::string& id = "clip") {
    auto c = std::make_shared<AudioClip>();
    c->id = id;
    c->length = length;
    return c;
}

class AudioTest : public EngineTest {
protected:
    AudioSource& source() {
        if (!m_source) m_source = &world().createObject("speaker").addComponent<AudioSource>();
        return *m_source;
    }
    // Points to a component that belongs to the world's object, so it may not be used once that
    // object has been destroyed.
    AudioSource* m_source = nullptr;
};

TEST_F(AudioTest, ClipPlaysForItsLength) {
    auto& s = source();
    s.clip = clip(1.0f);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    advance(0.5f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5f, 1e-3f);
    // The total is now 0.99 s of a 1 s clip. Two more frames pass the end, and time() then falls
    // back to 0 instead of staying at the length.
    advance(0.49f);
    EXPECT_TRUE(s.isPlaying());
    step(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, PauseHoldsTheClipAndUnpauseResumesIt) {
    auto& s = source();
    s.clip = clip(1.0f);
    s.play();
    advance(0.5f);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // The 3 s spent paused do not count. After resuming, 0.45 s brings the clip to 0.95 s and the
    // next 0.1 s to 1.05 s, past its end.
    advance(3);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    advance(0.45f);
    EXPECT_TRUE(s.isPlaying());
    advance(0.1f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
    auto& s = source();
    s.clip = clip(0.5f);
    s.loop = true;
    s.play();
    advance(10);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheClipWithoutReplacingIt) {
    auto& s = source();
    auto main = clip(2.0f, "main");
    s.clip = main;
    s.play();
    // Two one-shots with the same id are counted separately. Both are over after 0.6 s, while the
    // 2 s main clip plays on.
    s.playOneShot(clip(0.5f, "pop"));
    s.playOneShot(clip(0.5f, "pop"));
    EXPECT_EQ(s.clip, main);
    EXPECT_EQ(s.oneShotsPlaying(), 2u);
    advance(0.6f);
    EXPECT_EQ(s.oneShotsPlaying(), 0u);
    EXPECT_TRUE(s.isPlaying());

    // A one-shot alone does not make the source "playing".
    s.stop();
    s.playOneShot(clip(1.0f, "pop"));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 1u);
    s.stop();
    EXPECT_EQ(s.oneShotsPlaying(), 0u);
}

TEST_F(AudioTest, OnlyAnEnabledSourceOnAnActiveObjectPlays) {
    auto& s = source();
    s.clip = clip(5.0f);
    s.play();
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log().contains("cannot play on a disabled audio source"));
    // Enabling the source again does not resume what disabling stopped; the clip needs a new play.
    // The same holds for deactivating and activating the object.
    s.setEnabled(true);
    s.play();
    s.gameObject().setActive(false);
    s.gameObject().setActive(true);
    EXPECT_FALSE(s.isPlaying());

    // With playOnAwake set, the clip starts whenever the source is enabled again, not just the
    // first time.
    s.playOnAwake = true;
    s.setEnabled(false);
    s.setEnabled(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, VolumeStaysInRangeAndGoesThroughTheListener) {
    auto& s = source();
    s.setVolume(1.5f);
    EXPECT_EQ(s.volume(), 1);
    s.setVolume(-0.2f);
    EXPECT_EQ(s.volume(), 0);
    s.setVolume(0.8f);
    // The listener's volume multiplies the source's own: 0.8 * 0.5 = 0.4. Muting makes the result
    // 0 whatever the two are.
    world().audioListenerVolume = 0.5f;
    EXPECT_FLOAT_EQ(s.effectiveVolume(), 0.4f);
    s.mute = true;
    EXPECT_EQ(s.effectiveVolume(), 0);
}

struct RecordingOutput : AudioOutput {
    std::vector<std::string> calls;
    void played(const AudioSource&, const AudioClip& c, bool oneShot) override {
        calls.push_back((oneShot ? "oneShot " : "play ") + c.id);
    }
    void stopped(const AudioSource&) override { calls.push_back("stop"); }
    void paused(const AudioSource&) override { calls.push_back("pause"); }
    void resumed(const AudioSource&) override { calls.push_back("resume"); }
};

TEST_F(AudioTest, AnInstalledOutputHearsWhatSourcesDo) {
    auto out = std::make_unique<RecordingOutput>();
    // The plain pointer is taken before the move, since the world's services own the output from
    // then on.
    auto* rec = out.get();
    world().services().install(std::move(out));
    auto& s = source();
    s.clip = clip(1, "music");
    s.play();
    s.playOneShot(clip(1, "pop"));
    // The clip and the one-shot are both sounding here, yet the output hears one pause, one resume
    // and one stop for the whole source.
    s.pause();
    s.unPause();
    s.stop();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"play music", "oneShot pop", "pause", "resume", "stop"}));
}

// Every clip a source starts and every stop, pause and resume of something sounding, signed by
// the source's voice; nothing for what cannot be heard.
TEST_F(AudioTest, TheTranscriptTellsWhatASourceMakesHeard) {
    using V = std::vector<std::string>;
    auto& s = source();
    s.clip = clip(1.0f, "street");
    s.loop = true;
    s.play();
    s.pause();
    s.unPause();
    s.stop();
    s.stop(); // nothing sounds any more
    s.loop = false;
    s.setVolume(0.5f);
    s.play();
    // The volume written is the product of both: 0.5 * 2.0 = 1, which is full and gets no note,
    // and 0.5 * 0.4 = 0.2, which does.
    s.playOneShot(clip(0.2f, "pop"), 2.0f);
    s.playOneShot(clip(0.2f, "ding"), 0.4f);
    EXPECT_EQ(lines("sound"),
              (V{"speaker: street (loop)", "speaker: pause", "speaker: resume", "speaker: stop",
                 "speaker: street (volume 0.5)", "speaker: pop", "speaker: ding (volume 0.2)"}));

    // Remembers how many lines there are, so that the second half compares only those written
    // after this point.
    const std::size_t before = lines("sound").size();
    advance(1.1f);
    s.stop(); // the clip is over: nothing is heard to stop
    s.setVolume(0);
    // Starting at volume 0 is still written, with its volume, but the stop after it is not. A
    // muted source differs: even its start leaves no line.
    s.play();
    s.stop(); // at volume 0 nothing was heard
    s.setVolume(1);
    s.mute = true;
    s.play(); // a muted source writes nothing
    s.mute = false;
    s.voice.name = "music";
    s.play("fade in 1 s");
    s.voice.silent = true;
    s.play();
    const V all = lines("sound");
    EXPECT_EQ(V(all.begin() + static_cast<long>(before), all.end()),
              (V{"speaker: street (volume 0)", "music: street (fade in 1 s)"}));
}

TEST_F(AudioTest, ASourceGoingWithItsObjectWritesNothing) {
    auto& s = source();
    s.clip = clip(5.0f, "hum");
    s.play();
    s.gameObject().destroy();
    // The object goes during this step while its clip is still sounding, and that end must not
    // appear as a stop.
    step();
    EXPECT_EQ(lines("sound"), std::vector<std::string>{"speaker: hum"});
}

} // namespace
