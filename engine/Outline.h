#pragma once
// The outline effect: while enabled, the front end draws an outline around its object (and the
// object's children). Switching it on shows the outline at once; highlightPermanently() switches
// it on with a fade-in (0.5 s by default). Switching it off hides it at once.
//
// The outline has no state beyond its enabled flag and the time its fade began, so the front
// end reads visibility() each frame and nothing runs per frame here.
//
// The transcript ("highlight") says "on: NAME" when an outline starts to be drawn (enabled on
// an active object) and "off: NAME" when it stops, NAME being its object's name; nothing when
// its object is destroyed (the object is gone, and its highlight with it).
#include "engine/ClassInfo.h"

#include <glm/vec4.hpp>

namespace engine {

class Outline : public Behaviour {
    ENGINE_BEHAVIOUR(Outline)
public:
    glm::vec4 outlineColor{1, 1, 1, 1};
    float outlineWidth = 2; // pixels
    float fadeInSeconds = 0.5f;

    static void describe(ClassBuilder<Outline>& c);

    // Switches the outline on, fading in over `fadeInSeconds` from now; one already on stays.
    void highlightPermanently();
    // 0 (not drawn) to 1 (fully drawn).
    float visibility() const;

    void onEnable() override;
    void onDisable() override;

private:
    double m_fadeFrom = 0;
    bool m_fading = false;
};

} // namespace engine
