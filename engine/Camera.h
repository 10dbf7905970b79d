#pragma once
// A camera: the view the learner sees through (in the headset build the front end moves its
// object with the head pose). It looks along its object's +Z with +Y up.
//
// Coordinates:
//  - screen: pixels of World::screen, origin at the bottom left, y up (Input::pointerPosition
//    uses the same);
//  - viewport: x and y from 0 to 1 across the view (0, 0 bottom left), z the depth in world
//    units along the camera's forward axis (negative behind the camera).
//
// A camera is in use while it is enabled and its object is active; Camera::main() is the first
// such camera on an object tagged "MainCamera". The learner sees through the camera in use with
// the highest depth (the one enabled last among equals); the transcript's "view" channel says
// which (engine/Perception.h). Perspective cameras open `fieldOfView` degrees
// vertically; orthographic ones see `orthographicSize` world units from the centre to the top
// edge. Either way the width follows the screen's aspect ratio.
#include "engine/ClassInfo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {
struct Ray;
}

namespace engine {

class Camera : public Behaviour {
    ENGINE_BEHAVIOUR(Camera)
    ENGINE_TRACK_ENABLED(Camera) // World::enabled<Camera>(): the cameras in use, in enable order
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;
    // Cameras with a higher depth draw over lower ones (for the front end).
    float depth = 0;

    static void describe(ClassBuilder<Camera>& c);

    // The camera tagged "MainCamera" that is in use, or none.
    static Camera* main();
    // Every camera in use, in the order a front end draws them: by depth, then the most
    // recently enabled last (so it draws over the others).
    static std::vector<Camera*> drawOrder();

    float aspect() const; // width / height of the screen
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    // Rays start on the near plane and point away from the camera.
    Ray viewportPointToRay(const glm::vec2& viewport) const;
    Ray screenPointToRay(const glm::vec2& screen) const;
    glm::vec2 screenToViewportPoint(const glm::vec2& screen) const;
    // The world to the camera's own axes (x right, y up, z forward), and the camera's axes
    // to the view volume as OpenGL takes it (depth from -1 at the near plane to 1 at the far).
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;
};

} // namespace engine
