// The audio manager: its sources, effects, playSound, the track switch with its fades, and the
// pressable sound objects.
#include "characters/audioManager.h"

#include "characters/audioPress.h"
#include "common/Fixture.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "flow/gameController.h"
#include "phone/appManager.h"
#include "player/VR_Controller.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The id is what the recorded output and the transcript show for a clip; the length, in seconds,
// decides how long a source that plays it stays busy.
ClipRef clip(const std::string& id, float length) {
    auto c = std::make_shared<AudioClip>();
    c->id = id;
    c->length = length;
    return c;
}

// Takes the place of the audio output and notes each reported sound in the order it starts. The
// "oneShot " prefix tells a sound laid over a source from one played as the source's own clip, so
// "oneShot pop" and "drawer" reveal which way each was started. A sound that is cut off later
// stays in the list, because starts are noted and not ends.
struct RecordingOutput : AudioOutput {
    std::vector<std::string> heard;
    void played(const AudioSource&, const AudioClip& c, bool oneShot) override {
        heard.push_back((oneShot ? "oneShot " : "") + c.id);
    }
};

class AudioManagerTest : public EngineTest {
protected:
    // Installs the output before the manager exists, so that nothing it plays goes unrecorded. The
    // services own the output; the fixture keeps a plain pointer to read it. The construction
    // scope lets the clips be assigned after addComponent and still be found when the manager sets
    // itself up: the menu track is on the music source as soon as this returns, without a step.
    audioManager& manager() {
        auto out = std::make_unique<RecordingOutput>();
        output = out.get();
        world().services().install(std::move(out));
        World::Construction scope(world());
        auto& m = world().createObject("AudioManager").addComponent<audioManager>();
        m.menuMusic = clip("menu", 60);
        m.levelMusic = clip("level", 60);
        m.gameMusic = clip("game", 60);
        m.popSound = clip("pop", 0.3f);
        // No clip is set for a wrong answer; the transcript test relies on that gap.
        m.rightAnswerSound = clip("right", 0.5f);
        return m;
    }
    // Dereferences the static pointer, so manager() must have run first in the test.
    AudioSource& music() { return *audioManager::music; }
    // Music on, as the menu bar's music option does.
    void musicOn() {
        // Both steps are needed: play() starts the track on the source, and the flag is what lets
        // level() and game() switch it. With the flag off those calls change nothing.
        music().play();
        audioManager::playMusic = true;
    }
    RecordingOutput* output = nullptr;
};

TEST_F(AudioManagerTest, CreationAddsAnEffectAndAMusicSourceWithTheMenuTrackReady) {
    // Set to true beforehand, so that finding it false below proves that creating a manager resets
    // this static.
    audioManager::playMusic = true;
    audioManager& m = manager();
    auto sources = m.gameObject().getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // The order of the two sources matters: the effect source is added first and the music source
    // second.
    EXPECT_EQ(audioManager::audio.get(), sources[0]);
    EXPECT_EQ(audioManager::music.get(), sources[1]);
    EXPECT_EQ(music().clip->id, "menu");
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(audioManager::playMusic) << "a new manager starts with music off";
    EXPECT_EQ(audioManager::instance.get(), &m);

    world().addScene("next", [](World&) {});
    world().loadSceneNow("next");
    EXPECT_EQ(audioManager::instance.get(), &m) << "survives scene loads";
}

TEST_F(AudioManagerTest, WithMusicOffLevelAndGameLeaveTheSourceUntouched) {
    manager();
    step();
    audioManager::level();
    audioManager::game();
    // A whole switch takes about 2 s, so after 3 s a fade or a change of track would have shown.
    advance(3);
    EXPECT_EQ(music().clip->id, "menu");
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(music().volume(), 1);
    // Switching music on later plays what is on the source: the menu track.
    musicOn();
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().clip->id, "menu");
}

TEST_F(AudioManagerTest, SwitchAtHalfVolumeFadesOutInOneSecondAndInToFullInAboutOneMore) {
    auto& m = manager();
    step();
    musicOn();
    // Starting below full volume shows that the fade-out is scaled to the starting volume and not
    // run at a fixed rate. From 0.5 it must still last 1 s, so after 0.5 s the volume is 0.5 * (1
    // - 0.5) = 0.25.
    music().setVolume(0.5f);
    const float start = now();
    audioManager::level();
    EXPECT_FLOAT_EQ(m.startVol, 0.5f);
    advance(0.5f);
    EXPECT_NEAR(music().volume(), 0.25f, 0.02f);
    EXPECT_EQ(music().clip->id, "menu");
    // The old track stays on the source until its fade-out ends; the clip is exchanged at that
    // moment, about 1 s after the request.
    ASSERT_TRUE(stepUntil([&] { return music().clip->id == "level"; }, 120));
    EXPECT_NEAR(now() - start, 1.0f, 0.06f);
    EXPECT_TRUE(music().isPlaying());
    // The new track starts almost silent and then rises to 1, not back to the 0.5 from before the
    // switch. One second out and one second in give the 2 s checked below.
    EXPECT_LT(music().volume(), 0.05f);
    ASSERT_TRUE(stepUntil([&] { return music().volume() >= 1; }, 120));
    EXPECT_NEAR(now() - start, 2.0f, 0.1f);

    // A switch to the track already on the source does nothing.
    auto before = output->heard;
    audioManager::level();
    advance(2);
    EXPECT_EQ(output->heard, before);
    EXPECT_EQ(music().volume(), 1);
}

// Effects are signed "effect", the music "music"; a track switch tells its fade-out and the new
// track with its fade-in, once each.
TEST_F(AudioManagerTest, TheTranscriptTellsEffectsAndEachMusicChangeWithItsFades) {
    manager();
    step();
    audioManager::pop();
    audioManager::rightAnswer();
    audioManager::wrongAnswer(); // no clip: nothing is heard or written
    musicOn();                   // the menu bar plays the track that is on the source
    audioManager::level();
    // Waits for the fade-in to finish, so that the next request meets a settled track and not a
    // switch in progress.
    ASSERT_TRUE(stepUntil([&] { return music().volume() >= 1; }, 240));
    audioManager::level(); // already on: no change
    step(3);
    // The menu track appears twice, once for its start and once for its fade-out, while the level
    // track has a single line for its start and fade-in together.
    EXPECT_EQ(lines("sound"),
              (std::vector<std::string>{"effect: pop", "effect: right", "music: menu",
                                        "music: menu (fade out 1 s)", "music: level (fade in 1 s)"}));
}

// Two requests for one track within a switch make one switch: one fade-out at the normal speed,
// one start of the new track.
TEST_F(AudioManagerTest, ARepeatedRequestDuringItsSwitchDoesNothing) {
    manager();
    step();
    musicOn();
    const float start = now();
    audioManager::level();
    // One frame later the fade-out is running and the source still holds the menu track. Comparing
    // the second request with the clip on the source would therefore not reveal it as a repeat.
    step();
    audioManager::level();
    ASSERT_TRUE(stepUntil([&] { return music().clip->id == "level"; }, 120));
    // Two fade-outs running side by side would lower the volume faster and bring the new track in
    // before 1 s.
    EXPECT_NEAR(now() - start, 1.0f, 0.06f);
    ASSERT_TRUE(stepUntil([&] { return music().volume() >= 1; }, 120));
    EXPECT_EQ(std::count(output->heard.begin(), output->heard.end(), "level"), 1);
    EXPECT_EQ(lines("sound"), (std::vector<std::string>{"music: menu", "music: menu (fade out 1 s)",
                                                        "music: level (fade in 1 s)"}));
}

TEST_F(AudioManagerTest, PlayingGameTwicePlaysTheGameMusicOnceAndKeepsTheMapOff) {
    manager();
    step();
    musicOn();
    // One call raises the playing flag, disables the map and requests the game music. The 3 s that
    // follow outlast the switch, so the second call comes when the game track is already settled.
    gameController::PlayingGame(true);
    advance(3);
    gameController::PlayingGame(true);
    advance(3);
    EXPECT_TRUE(gameController::PlayingGame());
    EXPECT_TRUE(appManager::mapDisabled);
    EXPECT_EQ(std::count(output->heard.begin(), output->heard.end(), "game"), 1);
    EXPECT_EQ(music().clip->id, "game");
    EXPECT_EQ(music().volume(), 1);

    // Ending the game frees the map and moves to the level track, even though the menu track was
    // the one playing before the game began.
    gameController::PlayingGame(false);
    advance(3);
    EXPECT_FALSE(appManager::mapDisabled);
    EXPECT_EQ(music().clip->id, "level");
}

TEST_F(AudioManagerTest, PlaySoundCutsOffPlaySoundButNotAPop) {
    manager();
    step();
    AudioSource& fx = *audioManager::audio;
    // The creak would last until 2 s. The drawer replaces it at about 0.5 s and ends at about 1.5
    // s, which leaves a gap in which the two clips give different answers for isPlaying.
    audioManager::playSound(clip("door creak", 2));
    step();
    EXPECT_TRUE(audioManager::isPlaying);
    advance(0.5f);
    audioManager::playSound(clip("drawer", 1));
    EXPECT_EQ(fx.clip->id, "drawer");
    EXPECT_NEAR(fx.time(), 0, 1e-6f) << "the creak is cut off, the drawer starts";
    // A pop is a one-shot on the same source: it leaves the source's clip in place and counts
    // separately in oneShotsPlaying.
    audioManager::pop();
    EXPECT_EQ(fx.clip->id, "drawer") << "a pop plays over it";
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_EQ(fx.oneShotsPlaying(), 1u);
    // Just past the drawer's 1 s, and still before the creak would have ended.
    advance(1.05f);
    EXPECT_FALSE(audioManager::isPlaying) << "follows the drawer, not the creak";
    EXPECT_EQ(output->heard, (std::vector<std::string>{"door creak", "drawer", "oneShot pop"}));
}

// No manager() call here: the static functions must cope with having no manager in the world, and
// isPlaying must stay false.
TEST_F(AudioManagerTest, SoundsBeforeAnyManagerDoNothing) {
    audioManager::rightAnswer();
    audioManager::pop();
    audioManager::playSound(clip("x", 1));
    audioManager::level();
    step();
    EXPECT_FALSE(audioManager::isPlaying);
}

// Counts "pressed" messages to its object.
class pressCounter : public Behaviour {
    ENGINE_BEHAVIOUR(pressCounter)
public:
    int presses = 0;
    // Registers pressed as a message, so that a message sent by that name reaches the method.
    static void describe(ClassBuilder<pressCounter>& c) { ENGINE_MESSAGES(c, pressed); }
    void pressed() { ++presses; }
};
class AudioPressTest : public AudioManagerTest {
protected:
    // The counter sits on the shelf and the pressable item is its child, because a press is
    // reported to the parent. The manager comes first, so that the pop and the kettle sound have a
    // source to play on and an output to be recorded in.
    void SetUp() override {
        AudioManagerTest::SetUp();
        manager();
        Object& shelf = world().createObject("Shelf");
        counter = &shelf.addComponent<pressCounter>();
        Object& item = world().createObject("Kettle", &shelf);
        item.setTag("highlightable");
        box = &item.addComponent<BoxCollider>();
        press = &item.addComponent<audioPress>();
        press->audio = clip("kettle", 1);
        step();
    }
    // Holds the button for one frame and releases it for one, so that a later call counts as a new
    // press. A null target stands for pointing at nothing.
    void pressOn(Object* target) {
        VR_Controller::hitObject = target;
        world().input().setPrimary(true);
        step();
        world().input().setPrimary(false);
        step();
    }
    pressCounter* counter = nullptr;
    BoxCollider* box = nullptr;
    audioPress* press = nullptr;
};

TEST_F(AudioPressTest, APressPopsPlaysTellsTheParentAndOptionallyDisablesAndHides) {
    press->disableAfterPress = true;
    press->hideAfterPress = true;
    pressOn(nullptr);
    EXPECT_EQ(counter->presses, 0) << "not pointed at";
    pressOn(&press->gameObject());
    EXPECT_EQ(counter->presses, 1);
    // Two presses were made but just one pop and one kettle are heard: the press that pointed at
    // nothing was silent too.
    EXPECT_EQ(output->heard, (std::vector<std::string>{"oneShot pop", "kettle"}));
    // The collider goes off with the press, while the object itself stays active a little longer
    // and is hidden within the next half second.
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(press->gameObject().activeSelf());
    advance(0.5f);
    EXPECT_FALSE(press->gameObject().activeSelf());
}

TEST_F(AudioPressTest, AnUntaggedObjectIgnoresPressesEvenWhenPointedAt) {
    press->gameObject().setTag("Untagged");
    pressOn(&press->gameObject());
    EXPECT_EQ(counter->presses, 0);
    EXPECT_TRUE(output->heard.empty());
    VR_Controller::hitObject = &press->gameObject();
    step(3); // pointed at, no press
    // The tag "highlighted" accepts a press just as "highlightable" does in the other test;
    // "Untagged" does not.
    press->gameObject().setTag("highlighted");
    step(3);
    EXPECT_EQ(counter->presses, 0) << "pointing alone is no press";
    pressOn(&press->gameObject());
    EXPECT_EQ(counter->presses, 1);
    // disableAfterPress was not set here, so the collider stays on after the press.
    EXPECT_TRUE(box->enabled());
}

} // namespace
