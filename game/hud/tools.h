#pragma once
// Scene-object utilities shared across the game: finding a named child, a button's index by
// name, the camera that is rendering, whether the pointer is over the HUD, resetting a UI
// element's scale after it joined a layout, placing a template's copy in a list, and the two VR
// relocations (turning the world so that an object lies straight ahead, and moving the player
// to a spot). Stateless.
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
}
namespace engine::ui {
class Button;
}

class tools {
public:
    // `go` itself, then its descendants depth first in child order, only active ones; the first
    // whose name is exactly `nm`. None (logging "getChild can't find " + nm) when nothing
    // matches.
    static engine::Object* getChild(engine::Object* go, const std::string& nm);
    // Index of the first button whose object is named `nm`; 0 when none is (a miss and a match
    // at index 0 look the same).
    static std::int32_t getButtonId(const std::vector<engine::Ref<engine::ui::Button>>& buttons,
                                    const std::string& nm);
    static std::int32_t getButtonId(const std::vector<engine::ObjectRef>& buttons, const std::string& nm);
    // The first enabled camera on an active object, in creation order; else the main camera;
    // else none. `go` is not used.
    static engine::Camera* getCurrentCamera(engine::Object* go = nullptr);
    // True when the top-most UI element under the pointer carries the tag "UI".
    static bool isPointerOverUIObject();
    // Local scale (1, 1, 1), for a UI element just re-parented into a list or layout.
    static void resetRectScale(engine::Object* go);
    // A copy of `tmpl` made the last child of `list` at its own local placement (a root when
    // `list` is none), activated (templates are often kept inactive) and with scale 1.
    static engine::Object& placeCopy(const engine::Object& tmpl, engine::Object* list);
    // Blinks the screen, moves the player to `pos`'s x and z at the player's own height, and
    // records `pos`'s full position as playerController.destination. `target` is not used.
    static void vrMover(engine::Object* pos, engine::Object* target);
    // Blinks the screen and turns the object "World Group" about the vertical axis through
    // `pos`, so that seen from `pos` the `target` lies straight ahead in the headset camera's
    // current heading. Callers turn first, then move (vrRotate before vrMover).
    static void vrRotate(engine::Object* pos, engine::Object* target);

    // Heading of a rotation in degrees: the angle about the vertical axis of its forward
    // direction (0 along +Z, 90 along +X).
    static float yaw(const glm::quat& rotation);
};
