#include "engine/Animation.h"

#include "engine/AssetTypes.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

std::shared_ptr<AnimationClip> AnimationClip::read(const FieldSource& s, FieldErrors& e) {
    auto c = std::make_shared<AnimationClip>();
    bool ok = detail::readLength(s, c->length, "an animation", e);
    ok = detail::readMember(s, "name", c->name, e) && ok;
    ok = detail::readMember(s, "loop", c->loop, e) && ok;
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
    if (c == m_playing && isPlaying()) return true;
    m_playing = std::move(c);
    m_startedAt = now();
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

} // namespace engine
