#pragma once
// The frame clock. `time` is the scaled time at the start of the current frame; it advances
// by `deltaTime` when the frame ends. Time is kept in double internally so that a long
// headless run at a fixed delta does not drift; the float accessors are what behaviours read.
namespace engine {

class Clock {
public:
    float time() const { return static_cast<float>(m_time); }
    double timeExact() const { return m_time; }
    float unscaledTime() const { return static_cast<float>(m_unscaledTime); }
    double unscaledTimeExact() const { return m_unscaledTime; }
    float deltaTime() const { return m_delta; }
    float unscaledDeltaTime() const { return m_unscaledDelta; }
    // Exponentially smoothed delta (each frame moves 20 % of the way to the new delta).
    float smoothDeltaTime() const { return m_smoothDelta; }
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    long frameCount() const { return m_frame; }

    // Engine use: begin a frame of `unscaledDelta` seconds, and end it.
    void beginFrame(float unscaledDelta) {
        m_unscaledDelta = unscaledDelta;
        m_delta = unscaledDelta * m_timeScale;
        m_smoothDelta = m_frame == 0 ? m_delta : m_smoothDelta + 0.2f * (m_delta - m_smoothDelta);
    }
    void endFrame() {
        m_time += m_delta;
        m_unscaledTime += m_unscaledDelta;
        ++m_frame;
    }

private:
    double m_time = 0;
    double m_unscaledTime = 0;
    float m_delta = 0;
    float m_unscaledDelta = 0;
    float m_smoothDelta = 0;
    float m_timeScale = 1;
    long m_frame = 0;
};

} // namespace engine
