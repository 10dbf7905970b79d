#pragma once
// The scene's light for the window front end: one directional light along its object's +Z
// axis, and the ambient light that reaches every surface. The first enabled light on an active
// object is used; without one the front end lights the scene from above and in front.
#include "engine/ClassInfo.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Light : public Behaviour {
    ENGINE_BEHAVIOUR(Light)
    ENGINE_TRACK_ENABLED(Light)
public:
    glm::vec4 color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    glm::vec4 ambientColor{0.4f, 0.42f, 0.45f, 1};

    static void describe(ClassBuilder<Light>& c) {
        c.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambientColor", &Light::ambientColor);
    }

    // The light in use, or none.
    static Light* current();
    glm::vec3 direction() const; // the way the light travels, in world space
};

} // namespace engine
