#pragma once
// The window's sound: an engine::AudioOutput that plays the level's clips through SDL2_mixer
// and knows which spoken lines are playing, for the subtitles.
//
// A clip plays its file (Ogg Vorbis or WAV, relative to the level folder) on a mixer channel
// of its own, looping when its source loops; a clip without a file is silent (the engine still
// gives it its length). Each frame update() follows the sources: a channel's volume is the
// source's effective volume (its volume × the listener volume, 0 when muted) times the master
// volume and the volume of the clip's kind (speech, music or effect, engine/Assets.h); a
// channel whose source stopped, paused, or was disabled or destroyed stops or pauses with it.
//
// Without a sound device (or with sound off) nothing is heard but the spoken lines are still
// followed, so subtitles show the same.
#include "engine/Audio.h"
#include "engine/Refs.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {
class World;
}

namespace frontend {

struct Volumes {
    float master = 1;
    float music = 1;
    float speech = 1;
    float effects = 1;
};

class Sound : public engine::AudioOutput {
public:
    // Opens the sound device unless `silent`; without one the output stays silent.
    Sound(std::filesystem::path levelFolder, Volumes volumes, bool silent);
    ~Sound() override;

    void played(const engine::AudioSource& source, const engine::AudioClip& clip, bool oneShot) override;
    void stopped(const engine::AudioSource& source) override;
    void paused(const engine::AudioSource& source) override;
    void resumed(const engine::AudioSource& source) override;

    // Once per frame, after the world's step.
    void update();
    // The spoken lines playing now, as "Speaker: subtitle", oldest first.
    std::vector<std::string> subtitles() const;
    bool audible() const { return m_open; }

private:
    struct Playing {
        engine::Ref<engine::AudioSource> source;
        const engine::AudioClip* clip;
        bool oneShot;
        int channel; // -1: silent or finished
    };
    Mix_Chunk* chunk(const engine::AudioClip& clip);
    float kindVolume(const engine::AudioClip& clip) const;
    void reap();
    void halt(Playing& p);

    std::filesystem::path m_folder;
    Volumes m_volumes;
    bool m_open = false;
    std::map<std::string, Mix_Chunk*> m_chunks; // null: could not be read
    std::vector<Playing> m_playing;
};

} // namespace frontend
