// Subtitles follow the sound output's view of what plays: a clip with a subtitle shows as
// "Speaker: text" while it plays on its source, and not once it ends, stops or is replaced.
// One-shots and clips without a subtitle never show. No sound device is needed.
#include "common/Fixture.h"
#include "engine/Audio.h"
#include "frontend/Sound.h"

namespace {

using Lines = std::vector<std::string>;

class Subtitles : public testing_support::EngineTest {
protected:
    std::shared_ptr<engine::AudioClip> clip(const char* id, float length, const char* subtitle) {
        auto c = std::make_shared<engine::AudioClip>();
        c->id = id;
        c->length = length;
        c->subtitle = subtitle;
        return c;
    }
    frontend::Sound& sound() {
        if (!m_sound)
            m_sound =
                &world().services().install(std::make_unique<frontend::Sound>("", frontend::Volumes{}, true));
        return *m_sound;
    }
    Lines shown() {
        sound().update();
        return sound().subtitles();
    }

private:
    frontend::Sound* m_sound = nullptr;
};

TEST_F(Subtitles, ASpokenLineShowsWithItsSpeakerWhileItsClipPlays) {
    sound();
    auto& roy = world().createObject("Roy").addComponent<engine::AudioSource>();
    auto& radio = world().createObject("Radio").addComponent<engine::AudioSource>();
    const auto hello = clip("roy-hello", 1, "Good morning!");
    roy.clip = hello;
    roy.play();
    radio.clip = clip("jingle", 3, "");
    radio.play();
    roy.playOneShot(clip("cough", 0.5f, "(coughs)"));
    step();
    EXPECT_EQ(shown(), Lines{"Roy: Good morning!"}) << "one-shots and clips without a subtitle do not show";
    advance(1.1f);
    EXPECT_EQ(shown(), Lines{}) << "the line ended with its clip";

    roy.play();
    step();
    EXPECT_EQ(shown(), Lines{"Roy: Good morning!"});
    roy.stop();
    EXPECT_EQ(shown(), Lines{});

    roy.play();
    roy.clip = clip("roy-bye", 1, "Bye!");
    roy.play();
    step();
    EXPECT_EQ(shown(), Lines{"Roy: Bye!"}) << "a new line on the source replaces the old one";
    roy.gameObject().destroy();
    step();
    EXPECT_EQ(shown(), Lines{});
}

} // namespace
