/*
 * Both answers are worked out afresh on each call, with nothing cached.
 */
#include "engine/Light.h"

#include "engine/World.h"

namespace engine {

Light* Light::current() {
    for (Light* l : world().enabled<Light>()) return l;
    return nullptr;
}

glm::vec3 Light::direction() const { return transform().forward(); }

} // namespace engine
