#pragma once
// Audio sources: a behaviour that plays clips (AudioClip, engine/Assets.h).
//
// Playing state follows the frame clock (unscaled time, World::clock) and the clip's length,
// so a headless run knows exactly when a sound ends: a clip started in a frame whose time is t
// plays while the clock is below t + length (for ever with `loop`). A front end that makes the
// sound audible listens through an AudioOutput (a service, World::service<AudioOutput>()); none is needed to
// run.
//
// | operation          | effect                                                                |
// |--------------------|-----------------------------------------------------------------------|
// | play()             | (re)starts `clip` from its beginning; nothing without a clip          |
// | stop()             | ends the clip and every one-shot                                      |
// | pause(), unPause() | hold and resume the clip and the one-shots where they were            |
// | playOneShot(c, v)  | plays `c` once over whatever plays, at `v` times the source's volume; |
// |                    | does not change `clip` and does not count in isPlaying()              |
//
// Only an enabled source on an active object plays: play and playOneShot on any other log a
// warning and do nothing, and a source that is disabled or deactivated stops (with
// `playOnAwake` it starts again when enabled). `volume` is kept within 0..1; what reaches the
// ear is volume × World::audioListenerVolume.
#include "engine/Assets.h"
#include "engine/ClassInfo.h"
#include "engine/Services.h"

#include <vector>

namespace engine {

class AudioSource;

// Where sounds become audible (the window front end). Calls come on the main thread.
class AudioOutput : public Service {
public:
    using ServiceInterface = AudioOutput;
    virtual void played(const AudioSource&, const AudioClip&, bool /*oneShot*/) {}
    virtual void stopped(const AudioSource&) {}
    virtual void paused(const AudioSource&) {}
    virtual void resumed(const AudioSource&) {}
};

class AudioSource : public Behaviour {
    ENGINE_BEHAVIOUR(AudioSource)
public:
    ClipRef clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    static void describe(ClassBuilder<AudioSource>& c);

    void play();
    void stop();
    void pause();
    void unPause();
    void playOneShot(const ClipRef& oneShot, float volumeScale = 1.0f);

    // The clip is playing (not paused, not over).
    bool isPlaying() const;
    bool isPaused() const { return m_state == State::Paused; }
    // Seconds into the clip (0 when stopped).
    float time() const;
    // One-shots still sounding.
    std::size_t oneShotsPlaying() const;

    float volume() const { return m_volume; }
    void setVolume(float v);
    // What the listener hears: 0 when muted, else volume × the listener volume.
    float effectiveVolume() const;

    void onEnable() override;
    void onDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    struct OneShot {
        ClipRef clip;
        double startedAt; // clock time at which it would have started had it never paused
        float volumeScale;
    };
    double now() const;
    double elapsed(double startedAt) const;
    bool usable(const char* what) const;
    AudioOutput* output() const;

    float m_volume = 1;
    State m_state = State::Stopped;
    double m_startedAt = 0;
    double m_pausedAt = 0;
    std::vector<OneShot> m_oneShots;
};

} // namespace engine
