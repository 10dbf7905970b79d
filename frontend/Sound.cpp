/*
 * Mirrors the engine's audio sources onto mixer channels. The engine's callbacks add, halt, pause
 * or resume entries in m_playing, and update() then drops the entries that are over and refreshes
 * the volume of the rest. An entry exists even when no channel could be had, with channel -1, so
 * subtitles() works from the same list with or without a device. Decoded files are shared through
 * m_chunks, and m_open tells whether the mixer may be called at all.
 */
#include "frontend/Sound.h"

#include "engine/Object.h"
#include "engine/World.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace frontend {

Sound::Sound(std::filesystem::path levelFolder, Volumes volumes, bool silent)
    : m_folder(std::move(levelFolder)), m_volumes(volumes) {
    // Each early return leaves m_open false, having undone what was opened before it, so the
    // destructor has nothing to close.
    if (silent) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log().warning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log().warning(std::string("no sound: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // This is the number of sounds that can be heard at once; when all channels are busy,
    // Mix_PlayChannel returns -1 and the new sound stays silent.
    Mix_AllocateChannels(32);
    m_open = true;
}

Sound::~Sound() {
    if (!m_open) return;
    // Channels are halted before the chunks they read are freed, and the chunks are freed while
    // the mixer is still open.
    Mix_HaltChannel(-1);
    for (auto& [file, c] : m_chunks)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns null when there is nothing to play. A failed load is stored as null too, so the file is
// not tried, nor the error logged, at every play. Clips that name the same file share one chunk.
Mix_Chunk* Sound::chunk(const engine::AudioClip& clip) {
    if (!m_open || clip.file.empty()) return nullptr;
    auto it = m_chunks.find(clip.file);
    if (it != m_chunks.end()) return it->second;
    const std::string path = (m_folder / clip.file).string();
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) engine::log().error("cannot play the clip " + path + ": " + Mix_GetError());
    m_chunks.emplace(clip.file, c);
    return c;
}

float Sound::kindVolume(const engine::AudioClip& clip) const {
    switch (clip.kind) {
    case engine::AudioClip::Kind::Speech:
        return m_volumes.speech;
    case engine::AudioClip::Kind::Music:
        return m_volumes.music;
    case engine::AudioClip::Kind::Effect:
        break;
    }
    return m_volumes.effects;
}

// Channels that have finished are free for new sounds: forget them first, so that no entry
// speaks for a channel the mixer has given to another sound.
void Sound::reap() {
    if (!m_open) return;
    // Mix_Playing also counts a paused channel as playing, so a paused sound keeps its channel.
    for (auto& p : m_playing)
        if (p.channel >= 0 && !Mix_Playing(p.channel)) p.channel = -1;
}

// Leaves the entry in m_playing; callers erase it afterwards where it should go.
void Sound::halt(Playing& p) {
    if (p.channel >= 0) Mix_HaltChannel(p.channel);
    p.channel = -1;
}

void Sound::played(const engine::AudioSource& source, const engine::AudioClip& clip, bool oneShot) {
    reap();
    engine::Ref<engine::AudioSource> ref(const_cast<engine::AudioSource*>(&source));
    if (!oneShot) {
        // A source plays one clip at a time: the new one replaces it.
        for (auto& p : m_playing)
            if (!p.oneShot && p.source == ref) halt(p);
        std::erase_if(m_playing, [&](const Playing& p) { return !p.oneShot && p.source == ref; });
    }
    // The entry is kept even if no chunk or channel is found below, so that the line still gets
    // its subtitle. It holds the clip's address, so the clip must outlive it.
    Playing p{ref, &clip, oneShot, -1};
    if (Mix_Chunk* c = chunk(clip)) {
        // The mixer's loop count is -1 for endless and 0 for a single pass; one-shots do not loop
        // even if their source does.
        p.channel = Mix_PlayChannel(-1, c, !oneShot && source.loop ? -1 : 0);
        if (p.channel >= 0)
            Mix_Volume(
                p.channel,
                static_cast<int>(std::lround(
                    MIX_MAX_VOLUME *
                    std::clamp(source.effectiveVolume() * m_volumes.master * kindVolume(clip), 0.0f, 1.0f))));
    }
    m_playing.push_back(p);
}

// Ends the source's one-shots as well as its main clip.
void Sound::stopped(const engine::AudioSource& source) {
    engine::Ref<engine::AudioSource> ref(const_cast<engine::AudioSource*>(&source));
    for (auto& p : m_playing)
        if (p.source == ref) halt(p);
    std::erase_if(m_playing, [&](const Playing& p) { return p.source == ref; });
}

void Sound::paused(const engine::AudioSource& source) {
    engine::Ref<engine::AudioSource> ref(const_cast<engine::AudioSource*>(&source));
    for (auto& p : m_playing)
        if (p.source == ref && p.channel >= 0) Mix_Pause(p.channel);
}

void Sound::resumed(const engine::AudioSource& source) {
    engine::Ref<engine::AudioSource> ref(const_cast<engine::AudioSource*>(&source));
    for (auto& p : m_playing)
        if (p.source == ref && p.channel >= 0) Mix_Resume(p.channel);
}

void Sound::update() {
    // Must come first: a one-shot counts as over once its channel is -1, and reap() is what sets
    // that.
    reap();
    std::erase_if(m_playing, [this](Playing& p) {
        engine::AudioSource* s = p.source.get();
        // A one-shot lasts as long as its channel, so a silent one goes at the next update. Any
        // other entry follows the source's own state, not the channel's, and so outlives a channel
        // that ended early. A destroyed source ends both kinds.
        const bool over = !s || (p.oneShot ? p.channel < 0 : !s->isPlaying() && !s->isPaused());
        if (over) halt(p);
        return over;
    });
    // The cleanup above runs without a device too. The loop below can use p.source unchecked
    // because entries whose source is gone have just been erased.
    if (!m_open) return;
    for (auto& p : m_playing)
        if (p.channel >= 0)
            Mix_Volume(p.channel, static_cast<int>(std::lround(
                                      MIX_MAX_VOLUME * std::clamp(p.source->effectiveVolume() *
                                                                      m_volumes.master * kindVolume(*p.clip),
                                                                  0.0f, 1.0f))));
}

std::vector<std::string> Sound::subtitles() const {
    std::vector<std::string> out;
    for (auto& p : m_playing) {
        if (p.oneShot || p.clip->subtitle.empty()) continue;
        engine::AudioSource* s = p.source.get();
        // Comparing the clips hides the line once the source has been given another clip, even if
        // the entry is still there.
        if (s && s->isPlaying() && s->clip.get() == p.clip)
            out.push_back(s->gameObject().name() + ": " + p.clip->subtitle);
    }
    return out;
}

} // namespace frontend
