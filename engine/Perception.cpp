/*
 * Turns changes in what is seen and heard into transcript lines. endOfFrame compares the current
 * view camera and listener volume with the values remembered from earlier calls, writes a line
 * only when they differ, then stores the new ones.
 */
#include "engine/Perception.h"

#include "engine/Camera.h"
#include "engine/World.h"

#include <fmt/format.h>

namespace engine {

Camera* Perception::viewCamera(const World& world) {
    Camera* seen = nullptr;
    for (Camera* c : world.enabled<Camera>())
        if (!seen || c->depth >= seen->depth) seen = c; // in enable order: the later wins a tie
    return seen;
}

void Perception::endOfFrame(World& world) {
    Camera* camera = viewCamera(world);
    const BehaviourId id = camera ? camera->id() : BehaviourId{};
    // The same camera counts as changed when its projection switches, so that gets a line as well.
    if (id != m_camera || (camera && camera->orthographic != m_orthographic)) {
        if (camera)
            world.transcript().add("view",
                                   fmt::format("camera: {} ({})", camera->gameObject().name(),
                                               camera->orthographic ? "orthographic" : "perspective"));
        else
            world.transcript().add("view", "camera: none");
        m_camera = id;
        m_orthographic = camera && camera->orthographic;
    }

    const float volume = world.audioListenerVolume;
    if (volume != m_listenerVolume) {
        // Zero or below is silence: going from 0 to 0.5 writes "unmuted (volume 0.5)", from 0.5 to
        // 0.25 just "volume 0.25".
        if (volume <= 0)
            world.transcript().add("sound", "muted");
        else if (m_listenerVolume <= 0)
            world.transcript().add("sound", volume >= 1 ? std::string("unmuted")
                                                        : fmt::format("unmuted (volume {:.2g})", volume));
        else
            world.transcript().add("sound", fmt::format("volume {:.2g}", volume));
        m_listenerVolume = volume;
    }
}

} // namespace engine
