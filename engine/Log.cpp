/*
 * Sends each message to spdlog and also keeps it with its frame number, so that the searches can
 * scan the kept lines in order.
 */
#include "engine/Log.h"

#include <spdlog/spdlog.h>

namespace engine {

void Log::write(LogLevel level, std::string text) {
    switch (level) {
    case LogLevel::Info:
        // Info goes out at debug level, which spdlog hides by default, but the line is still kept.
        spdlog::debug("{}", text);
        break;
    case LogLevel::Warning:
        spdlog::warn("{}", text);
        break;
    case LogLevel::Error:
        spdlog::error("{}", text);
        break;
    }
    m_lines.push_back({level, m_frame ? m_frame() : 0, std::move(text)});
    if (m_listener) m_listener(m_lines.back());
}

bool Log::contains(std::string_view part) const { return find(part) != std::string::npos; }

bool Log::hasLine(std::string_view exact) const {
    for (auto& l : m_lines)
        if (l.text == exact) return true;
    return false;
}

std::size_t Log::count(std::string_view part) const {
    // Counts matching lines, so a line holding the text twice adds one.
    std::size_t n = 0;
    for (auto& l : m_lines)
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

std::size_t Log::find(std::string_view part, std::size_t from) const {
    for (std::size_t i = from; i < m_lines.size(); ++i)
        if (m_lines[i].text.find(part) != std::string::npos) return i;
    return std::string::npos;
}

} // namespace engine
