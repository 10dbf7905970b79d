/*
 * Times a video against the world's clock: play() notes the start time, and update() compares the
 * time elapsed since with `length`.
 */
#include "engine/Video.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

void VideoPlayer::describe(ClassBuilder<VideoPlayer>& c) {
    ENGINE_FIELDS(c, length, file, playOnAwake, onEnd);
}

void VideoPlayer::play() {
    if (!isActiveAndEnabled()) {
        gameObject().world().log().warningf("{}: cannot play on a disabled video player",
                                            gameObject().path());
        return;
    }
    m_playing = true;
    m_startedAt = gameObject().world().clock().timeExact();
}

float VideoPlayer::time() const {
    return m_playing ? static_cast<float>(gameObject().world().clock().timeExact() - m_startedAt) : 0.0f;
}

void VideoPlayer::onEnable() {
    if (playOnAwake) play();
}

void VideoPlayer::update() {
    if (!m_playing || time() < length) return;
    // Cleared before the calls go out, so that a call which plays the video again is not undone
    // here.
    m_playing = false;
    sendCalls(onEnd);
}

} // namespace engine
