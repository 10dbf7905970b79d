#include "engine/Light.h"

#include "engine/Object.h"
#include "engine/Statics.h"

#include <algorithm>
#include <vector>

namespace engine {

ENGINE_REGISTER(Light)

namespace {
std::vector<Light*> enabledLights;
StaticReset reset([] { enabledLights.clear(); });
} // namespace

Light* Light::current() { return enabledLights.empty() ? nullptr : enabledLights.front(); }
glm::vec3 Light::direction() const { return transform().forward(); }
void Light::onEnable() { enabledLights.push_back(this); }
void Light::onDisable() { std::erase(enabledLights, this); }

} // namespace engine
