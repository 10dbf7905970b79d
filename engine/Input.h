#pragma once
// Input state of the current frame, sampled at the start of each frame from what a front
// end, an input script or a test fed in since the previous frame.
//
// Two hooks serve feeders that address things by name rather than by screen position (the
// headless runner's input scripts):
// - the pointer target: the object the pointer is aimed at, when the feeder knows it. The
//   pointer controller reads it in place of a ray cast from the pointer position; a feeder
//   that gives only a screen point clears it.
// - UI clicks: buttons clicked by object this frame; the UI event system delivers them as
//   clicks on those buttons.
#include "engine/Handle.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {

class Input {
public:
    // What behaviours read.
    bool primaryDown() const { return m_down; }  // went down this frame
    bool primaryHeld() const { return m_held; }  // is down this frame
    bool primaryUp() const { return m_up; }      // went up this frame
    // Screen pixels, origin at the bottom left (see engine/Camera.h).
    glm::vec2 pointerPosition() const { return m_pointer; }
    glm::vec2 pointerDelta() const { return m_pointerDelta; }
    bool keyDown(const std::string& key) const {
        return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
    }
    const std::vector<std::string>& keysDown() const { return m_keys; }
    const std::string& typedText() const { return m_typed; }
    ObjectId pointerTarget() const { return m_target; }
    const std::vector<ObjectId>& uiClicks() const { return m_clicks; }

    // What feeders call; takes effect at the next sampling.
    void setPrimary(bool held) {
        if (held == m_rawHeld) return;
        m_rawHeld = held;
        m_changes.push_back(held);
    }
    void setPointer(glm::vec2 screen) {
        m_rawPointer = screen;
        m_rawTarget = {};
    }
    void setPointerTarget(ObjectId target) { m_rawTarget = target; }
    void clickUi(ObjectId button) { m_rawClicks.push_back(button); }
    void pressKey(std::string key) { m_rawKeys.push_back(std::move(key)); }
    void typeText(const std::string& text) { m_rawTyped += text; }

    // Engine use: start of frame. Changes of the primary button fed between two frames are
    // seen one per frame, in the order they were fed: a press and release as a press in this
    // frame and a release in the next, so no tap is lost.
    void sample() {
        m_down = m_up = false;
        if (!m_changes.empty()) {
            m_held = m_changes.front();
            m_changes.erase(m_changes.begin());
            m_down = m_held;
            m_up = !m_held;
        }
        m_pointerDelta = m_rawPointer - m_pointer;
        m_pointer = m_rawPointer;
        m_keys = std::move(m_rawKeys);
        m_rawKeys.clear();
        m_typed = std::move(m_rawTyped);
        m_rawTyped.clear();
        m_target = m_rawTarget;
        m_clicks = std::move(m_rawClicks);
        m_rawClicks.clear();
    }

private:
    bool m_down = false, m_held = false, m_up = false;
    glm::vec2 m_pointer{0, 0}, m_pointerDelta{0, 0};
    std::vector<std::string> m_keys;
    std::string m_typed;
    ObjectId m_target;
    std::vector<ObjectId> m_clicks;

    bool m_rawHeld = false;
    std::vector<bool> m_changes; // primary button states not yet seen, oldest first
    glm::vec2 m_rawPointer{0, 0};
    std::vector<std::string> m_rawKeys;
    std::string m_rawTyped;
    ObjectId m_rawTarget;
    std::vector<ObjectId> m_rawClicks;
};

} // namespace engine
