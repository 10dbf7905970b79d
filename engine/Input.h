#pragma once
// Input state of the current frame, sampled at the start of each frame from what a front
// end, an input script or a test fed in since the previous frame.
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

    // What feeders call; takes effect at the next sampling.
    void setPrimary(bool held) {
        if (held == m_rawHeld) return;
        m_rawHeld = held;
        m_changes.push_back(held);
    }
    void setPointer(glm::vec2 screen) { m_rawPointer = screen; }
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
    }

private:
    bool m_down = false, m_held = false, m_up = false;
    glm::vec2 m_pointer{0, 0}, m_pointerDelta{0, 0};
    std::vector<std::string> m_keys;
    std::string m_typed;

    bool m_rawHeld = false;
    std::vector<bool> m_changes; // primary button states not yet seen, oldest first
    glm::vec2 m_rawPointer{0, 0};
    std::vector<std::string> m_rawKeys;
    std::string m_rawTyped;
};

} // namespace engine
