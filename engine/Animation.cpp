/*
 * Reads clips from authored data and plays one at a time by comparing the world clock with the
 * moment the clip began; no timer counts down. Each way of starting a clip goes through begin,
 * which resets the start time and the mark up to which events were sent. From then on update turns
 * the clock into a position in the clip and sends the events between the mark and that position. A
 * clip that runs out stays in m_playing until it is stopped or replaced, so isPlaying has to check
 * the time as well as the pointer.
 */
#include "engine/Animation.h"

#include "engine/AssetTypes.h"
#include "engine/Object.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<AnimationClip> AnimationClip::read(const FieldSource& s, FieldErrors& e) {
    auto c = std::make_shared<AnimationClip>();
    bool ok = detail::readLength(s, c->length, "an animation", e);
    // The read stands before "&& ok" so that it runs even after an earlier failure, and one pass
    // reports the errors of all the fields.
    ok = detail::readMember(s, "name", c->name, e) && ok;
    ok = detail::readMember(s, "loop", c->loop, e) && ok;
    if (auto events = s.member("events"); events && events->kind() != FieldSource::Kind::Null) {
        if (events->kind() != FieldSource::Kind::Sequence) {
            detail::wrongType(*events, "a list of {time, message}", e);
            return nullptr;
        }
        for (std::size_t i = 0; i < events->size(); ++i) {
            auto item = events->item(i);
            AnimationClip::Event ev;
            if (item->kind() != FieldSource::Kind::Map || !item->member("time") || !item->member("message")) {
                e.add(*item, "an animation event needs both time and message");
                ok = false;
                continue;
            }
            ok = detail::readMember(*item, "time", ev.time, e) && ok;
            ok = detail::readMember(*item, "message", ev.message, e) && ok;
            if (ev.time < 0 || (!c->loop && ev.time > c->length)) {
                e.add(*item, "an animation event's time must lie within the clip's length");
                ok = false;
            }
            c->events.push_back(std::move(ev));
        }
        // Stable, so events sharing a time are sent in authored order; update walks the list as it
        // stands and relies on this sorting.
        std::stable_sort(c->events.begin(), c->events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    return ok ? c : nullptr;
}

void Animation::describe(ClassBuilder<Animation>& c) { ENGINE_FIELDS(c, clip, clips, playAutomatically); }

double Animation::now() const { return gameObject().world().clock().timeExact(); }

namespace {
// The name play() knows a clip by; the loader gives the id to a clip authored without one.
const std::string& nameOf(const AnimationClip& c) { return c.name.empty() ? c.id : c.name; }
} // namespace

AnimationClipRef Animation::getClip(std::string_view name) const {
    for (auto& c : clips)
        if (c && nameOf(*c) == name) return c;
    if (clip && nameOf(*clip) == name) return clip;
    return nullptr;
}

bool Animation::begin(AnimationClipRef c, bool told) {
    if (!isActiveAndEnabled()) {
        gameObject().world().log().warningf("{}: cannot play on a disabled animation", gameObject().path());
        return false;
    }
    // Only a clip still running is left alone. One that has reached its length fails isPlaying and
    // starts again from the beginning.
    if (c == m_playing && isPlaying()) return true;
    m_playing = std::move(c);
    m_startedAt = now();
    // Below zero, because update sends events strictly after this mark; starting at 0 would skip
    // an event at time 0.
    m_sentUpTo = -1;
    if (told) voice.say(gameObject(), "animation", nameOf(*m_playing));
    return true;
}

bool Animation::play() {
    if (!clip) return false;
    return begin(clip, true);
}

bool Animation::play(std::string_view name) {
    AnimationClipRef c = getClip(name);
    if (!c) {
        gameObject().world().log().warningf("{}: animation has no clip \"{}\"", gameObject().path(), name);
        return false;
    }
    return begin(std::move(c), true);
}

void Animation::stop() { m_playing.reset(); }

void Animation::stop(std::string_view name) {
    if (m_playing && nameOf(*m_playing) == name) m_playing.reset();
}

bool Animation::isPlaying() const {
    if (!m_playing) return false;
    return m_playing->loop || now() - m_startedAt < m_playing->length;
}

bool Animation::isPlaying(std::string_view name) const {
    return m_playing && nameOf(*m_playing) == name && isPlaying();
}

AnimationClipRef Animation::playingClip() const { return isPlaying() ? m_playing : nullptr; }

void Animation::onEnable() {
    if (playAutomatically && clip) begin(clip, false);
}

void Animation::onDisable() { stop(); }

void Animation::update() {
    if (!m_playing || m_playing->events.empty()) return;
    // A second reference keeps the clip and its event list alive while a message handler stops or
    // replaces m_playing.
    const AnimationClipRef playing = m_playing;
    const double from = m_sentUpTo, to = now() - m_startedAt;
    if (to <= from) return;
    // Moved before any message goes out: a handler that starts another clip resets the mark
    // through begin, and a later write here would overwrite that.
    m_sentUpTo = to;
    const double round = playing->loop && playing->length > 0 ? playing->length : 0;
    // Rounds the frame touched. The mark of -1 is raised to 0 so that the first frame begins in
    // round 0. With length 2, an event at 0.5, and a frame from 1.9 to 4.6, rounds 0 to 2 give
    // 0.5, 2.5 and 4.5, of which the last two are sent.
    const long first = round > 0 ? static_cast<long>(std::floor(std::max(from, 0.0) / round)) : 0;
    const long last = round > 0 ? static_cast<long>(std::floor(to / round)) : 0;
    for (long n = first; n <= last; ++n)
        for (const auto& ev : playing->events) {
            double at = static_cast<double>(n) * round + ev.time;
            // Open at the start and closed at the end, so an event falling exactly on a frame
            // boundary is sent once, by the earlier frame.
            if (at <= from || at > to) continue;
            gameObject().sendMessage(ev.message);
            if (m_playing != playing || !isActiveAndEnabled()) return; // stopped or replaced
        }
}

} // namespace engine
