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
//
// The transcript ("sound") gets a line, signed by `voice` (its object's name unless set), for
// every clip the source starts, "NAME: CLIP", with notes in brackets: "loop", and "volume V"
// below full volume (or the caller's note, see play(note)); for every stop, pause and resume
// of something that was sounding ("NAME: stop", "NAME: pause", "NAME: resume"). A muted
// source writes nothing, and neither does one whose object is being destroyed (its scene goes,
// and the "scene" line says so). The listener volume is told by engine/Perception.h.
#include "engine/Assets.h"
#include "engine/ClassInfo.h"
#include "engine/Services.h"
#include "engine/Transcript.h"

#include <optional>
#include <string_view>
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
    TranscriptVoice voice; // run time: how its transcript lines are signed, or silent

    static void describe(ClassBuilder<AudioSource>& c);

    void play();
    // play(), with `note` in the transcript line in place of the volume: for a caller that
    // fades the volume itself ("music: office (fade in 1 s)").
    void play(std::string_view note);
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
    // Writes "NAME: TEXT" about this source to the transcript ("sound"), as its own lines are.
    void tell(std::string_view text) const;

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
    bool sounding() const; // something of it can be heard, listener volume aside
    void begin(std::optional<std::string_view> note);
    AudioOutput* output() const;

    float m_volume = 1;
    State m_state = State::Stopped;
    double m_startedAt = 0;
    double m_pausedAt = 0;
    std::vector<OneShot> m_oneShots;
};

} // namespace engine
