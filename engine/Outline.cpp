/*
 * Works out the outline's strength from the clock on demand and reports switching on and off to
 * the transcript.
 */
#include "engine/Outline.h"

#include "engine/World.h"

#include <algorithm>

namespace engine {

void Outline::describe(ClassBuilder<Outline>& c) {
    ENGINE_FIELDS(c, outlineColor, outlineWidth, fadeInSeconds);
}

void Outline::onEnable() {
    m_fading = false;
    gameObject().world().transcript().add("highlight", "on: " + gameObject().name());
}

void Outline::onDisable() {
    if (!gameObject().isDestroying())
        gameObject().world().transcript().add("highlight", "off: " + gameObject().name());
}

void Outline::highlightPermanently() {
    if (enabled()) return; // already on: no flicker back to 0
    setEnabled(true);
    // Set after setEnabled, since onEnable clears m_fading and would cancel the fade.
    m_fading = fadeInSeconds > 0;
    m_fadeFrom = gameObject().world().clock().timeExact();
}

float Outline::visibility() const {
    if (!isActiveAndEnabled()) return 0;
    if (!m_fading) return 1;
    // Elapsed time as a share of the fade: 0.2 s into 0.5 s gives 0.4.
    double t = (gameObject().world().clock().timeExact() - m_fadeFrom) / fadeInSeconds;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

} // namespace engine
