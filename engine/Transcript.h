#pragma once
// The transcript: what the learner sees and hears, as lines of text by channel. The engine
// writes what its own parts make perceptible: "scene" (a scene loaded), "view" (the camera seen
// through, engine/Perception.h), "sound" (clips that audio sources start and stop, and the
// listener volume), "highlight" (outlines switched on and off) and "animation" (animator flags
// and triggers, clip-list clips). The game writes what its operations show: "step", "hud",
// "speech", "chat", and its own notes on sounds (music fades) and highlights (the target arrow).
// Each change is written once, when it happens; nothing is written per frame. The headless
// runner prints the transcript on stdout; tests read it back. Diagnostics belong in the log.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

struct TranscriptLine {
    double time;         // simulated seconds
    std::string channel; // what kind of line: "scene", "step", "hud", "speech", "chat", ...
    std::string text;
};

class Transcript {
public:
    void add(std::string channel, std::string text) {
        m_lines.push_back({m_time ? m_time() : 0.0, std::move(channel), std::move(text)});
        if (m_listener) m_listener(m_lines.back());
    }
    const std::vector<TranscriptLine>& lines() const { return m_lines; }
    // True when a line of that channel contains `part`.
    bool contains(std::string_view channel, std::string_view part) const {
        for (auto& l : m_lines)
            if (l.channel == channel && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    void setListener(std::function<void(const TranscriptLine&)> listener) {
        m_listener = std::move(listener);
    }
    void setTimeSource(std::function<double()> time) { m_time = std::move(time); }

private:
    std::vector<TranscriptLine> m_lines;
    std::function<void(const TranscriptLine&)> m_listener;
    std::function<double()> m_time;
};

// How a behaviour that writes its own changes to the transcript (audio sources, animators,
// clip-list animations) signs its lines: "NAME: TEXT", NAME being its object's name unless
// `name` is set. A behaviour that drives it and tells the learner itself (a speech line, a HUD
// panel) makes it `silent`, so that nothing is written twice.
struct TranscriptVoice {
    std::string name;
    bool silent = false;
    // Writes "NAME: TEXT" on `channel` of the world of `object`, unless silent.
    void say(const Object& object, std::string channel, std::string_view text) const;
};

} // namespace engine
