#pragma once
// The transcript: what the learner sees and hears, as lines of text (scene changes, timeline
// steps, and the HUD texts, prompts, spoken lines and chat messages the game shows). The
// headless runner prints it on stdout; tests read it back. Diagnostics belong in the log.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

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

} // namespace engine
