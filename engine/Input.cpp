/*
 * Turns what feeders stored since the last frame into the snapshot that behaviours read. Touch
 * phases come from comparing the fingers now down with the previous snapshot, so sampling must run
 * once per frame.
 */
#include "engine/Input.h"

namespace engine {

void Input::setTouch(int fingerId, glm::vec2 screen) {
    for (auto& f : m_rawFingers)
        if (f.id == fingerId) {
            f.position = screen;
            return;
        }
    m_rawFingers.push_back({fingerId, screen});
}

void Input::releaseTouch(int fingerId) {
    std::erase_if(m_rawFingers, [fingerId](const Finger& f) { return f.id == fingerId; });
}

void Input::sample() {
    m_primary.sample();
    m_teleport.sample();
    // The delta needs the old position, so it is taken before the overwrite.
    m_pointerDelta = m_rawPointer - m_pointer;
    m_pointer = m_rawPointer;

    std::vector<Touch> touches;
    for (const auto& f : m_rawFingers) {
        // An Ended touch doesn't count as a match, so a finger returning under the same id begins
        // anew.
        auto was = std::find_if(m_touches.begin(), m_touches.end(), [&f](const Touch& t) {
            return t.fingerId == f.id && t.phase != TouchPhase::Ended;
        });
        Touch t{f.id, f.position, {0, 0}, TouchPhase::Began};
        if (was != m_touches.end()) {
            t.deltaPosition = f.position - was->position;
            t.phase = t.deltaPosition == glm::vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        touches.push_back(t);
    }
    for (const auto& was : m_touches) {
        if (was.phase == TouchPhase::Ended) continue;
        bool down = std::any_of(m_rawFingers.begin(), m_rawFingers.end(),
                                [&was](const Finger& f) { return f.id == was.fingerId; });
        if (!down) touches.push_back({was.fingerId, was.position, {0, 0}, TouchPhase::Ended});
    }
    m_touches = std::move(touches);

    m_keys = std::move(m_rawKeys);
    m_rawKeys.clear();
    m_typed = std::move(m_rawTyped);
    m_rawTyped.clear();
    // The target is copied and not cleared, so it holds over later frames until a feeder changes
    // it.
    m_target = m_rawTarget;
    m_clicks = std::move(m_rawClicks);
    m_rawClicks.clear();
}

} // namespace engine
