#pragma once
// The engine log: free-text diagnostic lines that tests read back and that the runner writes
// to a file or prints. Every line is also passed to spdlog (logger "engine"), so SPDLOG_LEVEL
// applies to what reaches the terminal; the in-memory record keeps every line regardless.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    long frame;
    std::string text;
};

class Log {
public:
    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    template <class... A> void infof(fmt::format_string<A...> f, A&&... a) {
        info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> void warningf(fmt::format_string<A...> f, A&&... a) {
        warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> void errorf(fmt::format_string<A...> f, A&&... a) {
        error(fmt::format(f, std::forward<A>(a)...));
    }

    const std::vector<LogLine>& lines() const { return m_lines; }
    // True when some line contains `part` (or equals it, with exact set).
    bool contains(std::string_view part) const;
    bool hasLine(std::string_view exact) const;
    std::size_t count(std::string_view part) const;
    // Index of the first line containing `part` at or after `from`, or npos.
    std::size_t find(std::string_view part, std::size_t from = 0) const;
    void clear() { m_lines.clear(); }

    // Called for every new line (the runner's --log file and terminal echo).
    void setListener(std::function<void(const LogLine&)> listener) { m_listener = std::move(listener); }
    void setFrameSource(std::function<long()> frame) { m_frame = std::move(frame); }

private:
    void write(LogLevel level, std::string text);

    std::vector<LogLine> m_lines;
    std::function<void(const LogLine&)> m_listener;
    std::function<long()> m_frame;
};

} // namespace engine
