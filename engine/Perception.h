#pragma once
// What the learner perceives that no single behaviour tells: the camera they see through and
// the overall listener volume. At the end of every frame (after scene loads) the world compares
// them with what it last wrote and writes each change once to the transcript:
//
// | channel | line                                   | when                                      |
// |---------|----------------------------------------|-------------------------------------------|
// | "view"  | camera: NAME (perspective)             | another camera is seen through, or the    |
// |         | camera: NAME (orthographic)            | same one switches its projection          |
// |         | camera: none                           | no camera is left in use                  |
// | "sound" | muted                                  | World::audioListenerVolume drops to 0     |
// |         | unmuted, unmuted (volume V)            | it rises from 0 (to full volume, or to V) |
// |         | volume V                               | any other change of it                    |
//
// The camera seen through is, of the cameras in use (enabled, on an active object), the one
// with the highest depth and, among those, the one enabled last: it draws over the others.
// Changes undone within a frame are never seen and never written.
#include "engine/Handle.h"

namespace engine {

class Camera;
class World;

class Perception {
public:
    // The camera the learner sees through, or none.
    static Camera* viewCamera(const World& world);
    // Writes what changed since the last call.
    void endOfFrame(World& world);

private:
    BehaviourId m_camera; // the one last written; none at first
    bool m_orthographic = false;
    float m_listenerVolume = 1; // the world's starting volume
};

} // namespace engine
