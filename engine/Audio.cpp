/*
 * Works out playback from timestamps: a source stores when its clip and one-shots started and
 * compares that with the clock when asked. Nothing counts down per frame, so a clip running out
 * changes no state; m_state stays Playing and isPlaying() tells the difference. Each operation
 * passes its change to the AudioOutput service, if there is one, and to the transcript.
 */
#include "engine/Audio.h"

#include "engine/Object.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>

namespace engine {

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    ENGINE_FIELDS(c, clip);
    c.field("volume", &AudioSource::m_volume);
    ENGINE_FIELDS(c, loop, playOnAwake, mute);
}

double AudioSource::now() const { return gameObject().world().clock().unscaledTimeExact(); }

double AudioSource::elapsed(double startedAt) const {
    // While paused, time stands still at m_pausedAt, for the clip and the one-shots alike.
    return (m_state == State::Paused ? m_pausedAt : now()) - startedAt;
}

AudioOutput* AudioSource::output() const { return gameObject().world().service<AudioOutput>(); }

bool AudioSource::usable(const char* what) const {
    if (isActiveAndEnabled()) return true;
    gameObject().world().log().warningf("{}: cannot {} on a disabled audio source", gameObject().path(),
                                        what);
    return false;
}

namespace {
// "CLIP (note, note)", the notes that apply.
std::string described(const AudioClip& clip, std::vector<std::string> notes) {
    // Empty notes go first, so the opening bracket lands on the first note that applies: clip
    // "door" with notes "loop" and "" gives "door (loop)".
    std::erase(notes, std::string());
    std::string out = clip.id;
    for (std::size_t i = 0; i < notes.size(); ++i) out += (i ? ", " : " (") + notes[i];
    return notes.empty() ? out : out + ")";
}
std::string volumeNote(float volume) { return volume < 1 ? fmt::format("volume {:.2g}", volume) : ""; }
} // namespace

void AudioSource::tell(std::string_view text) const {
    if (mute || gameObject().isDestroying()) return;
    voice.say(gameObject(), "sound", text);
}

bool AudioSource::sounding() const { return m_volume > 0 && (isPlaying() || oneShotsPlaying() > 0); }

void AudioSource::play() { begin(std::nullopt); }
void AudioSource::play(std::string_view note) { begin(note); }

// Without a note the transcript line notes the volume.
void AudioSource::begin(std::optional<std::string_view> note) {
    if (!usable("play")) return;
    if (!clip) {
        m_state = State::Stopped;
        return;
    }
    m_state = State::Playing;
    m_startedAt = now();
    if (auto* out = output()) out->played(*this, *clip, false);
    // A given note, even an empty one, replaces the volume note.
    tell(described(*clip, {loop ? "loop" : "", note ? std::string(*note) : volumeNote(m_volume)}));
}

void AudioSource::stop() {
    bool was = m_state != State::Stopped || !m_oneShots.empty();
    // Asked before the state and the one-shots are cleared, since afterwards sounding() is false.
    const bool heard = sounding();
    m_state = State::Stopped;
    m_oneShots.clear();
    if (was)
        if (auto* out = output()) out->stopped(*this);
    if (heard) tell("stop");
}

void AudioSource::pause() {
    if (m_state != State::Playing) return;
    // Written before the state turns Paused, in which sounding() is false; unPause asks after
    // switching back for the same reason.
    if (sounding()) tell("pause");
    m_pausedAt = now();
    m_state = State::Paused;
    if (auto* out = output()) out->paused(*this);
}

void AudioSource::unPause() {
    if (m_state != State::Paused) return;
    double held = now() - m_pausedAt;
    // Moving the start times by the length of the pause makes elapsed() carry on where it was.
    // Started at 10, paused at 12 and resumed at 20: held is 8, the start becomes 18 and 2 seconds
    // have elapsed.
    m_startedAt += held;
    for (auto& s : m_oneShots) s.startedAt += held;
    m_state = State::Playing;
    if (auto* out = output()) out->resumed(*this);
    if (sounding()) tell("resume");
}

void AudioSource::playOneShot(const ClipRef& oneShot, float volumeScale) {
    if (!oneShot || !usable("play a one-shot")) return;
    // Finished one-shots are removed only here and in stop(), so the list may hold ended ones;
    // oneShotsPlaying() tests each instead of taking the size.
    std::erase_if(m_oneShots, [this](const OneShot& s) { return elapsed(s.startedAt) >= s.clip->length; });
    // A one-shot on a paused source waits with it.
    m_oneShots.push_back({oneShot, m_state == State::Paused ? m_pausedAt : now(), volumeScale});
    if (auto* out = output()) out->played(*this, *oneShot, true);
    tell(described(*oneShot, {volumeNote(std::clamp(m_volume * volumeScale, 0.0f, 1.0f))}));
}

bool AudioSource::isPlaying() const {
    if (m_state != State::Playing || !clip) return false;
    return loop || elapsed(m_startedAt) < clip->length;
}

float AudioSource::time() const {
    if (m_state == State::Stopped || !clip) return 0;
    double t = elapsed(m_startedAt);
    // The length test keeps fmod from dividing by zero, which would give NaN. A looping 3 second
    // clip after 7.5 seconds is at 1.5.
    if (loop && clip->length > 0) return static_cast<float>(std::fmod(t, clip->length));
    return t < clip->length ? static_cast<float>(t) : 0.0f;
}

std::size_t AudioSource::oneShotsPlaying() const {
    return static_cast<std::size_t>(
        std::count_if(m_oneShots.begin(), m_oneShots.end(), [this](const OneShot& s) {
            return m_state != State::Paused && elapsed(s.startedAt) < s.clip->length;
        }));
}

void AudioSource::setVolume(float v) { m_volume = std::clamp(v, 0.0f, 1.0f); }

float AudioSource::effectiveVolume() const {
    if (mute) return 0;
    // The "volume" field in describe is bound to m_volume directly, bypassing the clamp in
    // setVolume, so the value is limited again here.
    return std::clamp(m_volume, 0.0f, 1.0f) *
           std::clamp(gameObject().world().audioListenerVolume, 0.0f, 1.0f);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

} // namespace engine
