#pragma once
// Input state of the current frame, sampled at the start of each frame from what a front
// end, an input script or a test fed in since the previous frame.
//
// Buttons: the primary button (mouse button 0, or a touch) and the hand controller's teleport
// button. Changes fed between two frames are seen one per frame, in the order they were fed: a
// press and release as a press in this frame and a release in the next, so no tap is lost.
//
// Touches: the fingers on the screen, each with an id that stays the same while it is down.
// In the frame a finger is put down it is Began (no delta); while it stays down it is Moved
// (its delta is the change of position since the previous frame) or Stationary; in the frame
// after it is lifted it is listed once more as Ended, at its last position. Touches do not press
// the primary button by themselves: a feeder that means a press feeds one too (the input
// scripts' drag does).
//
// Two hooks serve feeders that address things by name rather than by screen position (the
// headless runner's input scripts):
// - the pointer target: the object the pointer is aimed at, when the feeder knows it. The
//   pointer controller reads it in place of a ray cast from the pointer position, and the
//   headset's ray pointers aim at it (engine/VrInput.h); a feeder that gives only a screen point
//   clears it.
// - UI clicks: buttons clicked by object this frame; the UI event system delivers them as
//   clicks on those buttons.
#include "engine/Handle.h"

#include <algorithm>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0, 0};      // screen pixels, origin at the bottom left
    glm::vec2 deltaPosition{0, 0}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    bool moved() const { return phase == TouchPhase::Moved; }
};

// A button as behaviours read it, fed by state changes (see above).
class ButtonInput {
public:
    bool down() const { return m_down; }
    bool held() const { return m_held; }
    bool up() const { return m_up; }
    void set(bool held) {
        if (held == m_rawHeld) return;
        m_rawHeld = held;
        m_changes.push_back(held);
    }
    void sample() {
        m_down = m_up = false;
        if (m_changes.empty()) return;
        m_held = m_changes.front();
        m_changes.erase(m_changes.begin());
        m_down = m_held;
        m_up = !m_held;
    }

private:
    bool m_down = false, m_held = false, m_up = false;
    bool m_rawHeld = false;
    std::vector<bool> m_changes; // states not yet seen, oldest first
};

class Input {
public:
    // What behaviours read.
    bool primaryDown() const { return m_primary.down(); } // went down this frame
    bool primaryHeld() const { return m_primary.held(); } // is down this frame
    bool primaryUp() const { return m_primary.up(); }     // went up this frame
    // The hand controller's teleport button.
    bool teleportDown() const { return m_teleport.down(); }
    bool teleportHeld() const { return m_teleport.held(); }
    bool teleportUp() const { return m_teleport.up(); }
    // Screen pixels, origin at the bottom left (see engine/Camera.h).
    glm::vec2 pointerPosition() const { return m_pointer; }
    glm::vec2 pointerDelta() const { return m_pointerDelta; }
    // Fingers on the screen this frame: those down in the order they were put down, then those
    // lifted since the previous frame (Ended).
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    bool keyDown(const std::string& key) const {
        return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
    }
    const std::vector<std::string>& keysDown() const { return m_keys; }
    const std::string& typedText() const { return m_typed; }
    ObjectId pointerTarget() const { return m_target; }
    const std::vector<ObjectId>& uiClicks() const { return m_clicks; }

    // What feeders call; takes effect at the next sampling.
    void setPrimary(bool held) { m_primary.set(held); }
    void setTeleport(bool held) { m_teleport.set(held); }
    void setPointer(glm::vec2 screen) {
        m_rawPointer = screen;
        m_rawTarget = {};
    }
    void setPointerTarget(ObjectId target) { m_rawTarget = target; }
    // Puts finger `fingerId` down at `screen`, or moves it there if it is down.
    void setTouch(int fingerId, glm::vec2 screen);
    // Lifts finger `fingerId` (nothing if it is not down).
    void releaseTouch(int fingerId);
    void clickUi(ObjectId button) { m_rawClicks.push_back(button); }
    void pressKey(std::string key) { m_rawKeys.push_back(std::move(key)); }
    void typeText(const std::string& text) { m_rawTyped += text; }

    // Engine use: start of frame.
    void sample();

private:
    struct Finger {
        int id;
        glm::vec2 position;
    };

    ButtonInput m_primary;
    ButtonInput m_teleport;
    glm::vec2 m_pointer{0, 0}, m_pointerDelta{0, 0};
    std::vector<Touch> m_touches;
    std::vector<std::string> m_keys;
    std::string m_typed;
    ObjectId m_target;
    std::vector<ObjectId> m_clicks;

    glm::vec2 m_rawPointer{0, 0};
    std::vector<Finger> m_rawFingers; // down now, in the order they were put down
    std::vector<std::string> m_rawKeys;
    std::string m_rawTyped;
    ObjectId m_rawTarget;
    std::vector<ObjectId> m_rawClicks;
};

} // namespace engine
