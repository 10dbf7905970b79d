#include "Settings.h"

#include "defaults.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <toml++/toml.h>
#include <type_traits>

namespace play {

namespace {
std::string describe(const toml::parse_error& e, const std::string& file) {
    std::ostringstream out;
    out << file << ':' << e.source().begin.line << ':' << e.source().begin.column << ": " << e.description();
    return out.str();
}

// Reads the keys present in `t` over `s`; the first wrong one is the error.
class Reader {
public:
    Reader(const toml::table& t, const std::string& file) : m_table(t), m_file(file) {}

    template <class T> void read(const char* path, T& out, const char* expected) {
        if (!m_error.empty()) return;
        auto node = m_table.at_path(path);
        if (!node) return;
        std::optional<T> value;
        if constexpr (std::is_same_v<T, float>) {
            if (auto d = node.value<double>()) value = static_cast<float>(*d);
        } else {
            value = node.value<T>();
        }
        if (!value || (std::is_same_v<T, bool> != node.is_boolean())) return fail(node, path, expected);
        out = *value;
    }
    void range(const char* path, float& out, float min, float max) {
        float v = out;
        read(path, v, "a number");
        if (!m_error.empty() || !m_table.at_path(path)) return;
        if (v < min || v > max)
            return fail(m_table.at_path(path), path, fmt("a number from ", min, " to ", max).c_str());
        out = v;
    }
    void positive(const char* path, int& out) {
        int v = out;
        read(path, v, "a whole number");
        if (!m_error.empty() || !m_table.at_path(path)) return;
        if (v <= 0) return fail(m_table.at_path(path), path, "a whole number above 0");
        out = v;
    }
    void choice(const char* path, bool& out, const char* no, const char* yes) {
        std::string v;
        read(path, v, "a string");
        if (!m_error.empty() || !m_table.at_path(path)) return;
        if (v != no && v != yes)
            return fail(m_table.at_path(path), path,
                        (std::string("\"") + no + "\" or \"" + yes + "\"").c_str());
        out = v == yes;
    }
    const std::string& error() const { return m_error; }

private:
    static std::string fmt(const char* a, float x, const char* b, float y) {
        std::ostringstream o;
        o << a << x << b << y;
        return o.str();
    }
    void fail(toml::node_view<const toml::node> node, const char* path, const char* expected) {
        auto& where = node.node()->source().begin;
        m_error = m_file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " +
                  path + " must be " + expected;
    }
    const toml::table& m_table;
    const std::string& m_file;
    std::string m_error;
};

tl::expected<void, std::string> apply(const toml::table& t, const std::string& file, Settings& s) {
    Reader r(t, file);
    r.read("network.reachability_url", s.reachabilityUrl, "a string");
    r.positive("window.width", s.width);
    r.positive("window.height", s.height);
    r.read("window.fullscreen", s.fullscreen, "true or false");
    r.range("window.ui_scale", s.uiScale, 0.25f, 4);
    r.read("window.subtitles", s.subtitles, "true or false");
    r.choice("window.mode", s.headsetMode, "mobile", "headset");
    r.range("audio.master", s.masterVolume, 0, 1);
    r.range("audio.music", s.musicVolume, 0, 1);
    r.range("audio.speech", s.speechVolume, 0, 1);
    if (!r.error().empty()) return tl::unexpected(r.error());
    return {};
}
} // namespace

std::optional<std::string> userSettingsFile() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return std::nullopt;
    fs::path file = base / "trainer" / "play.toml";
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file.string();
    return std::nullopt;
}

tl::expected<Settings, std::string> loadSettings(const std::optional<std::string>& file) {
    Settings s;
    try {
        auto defaults = toml::parse(std::string_view(defaultSettings), std::string_view("defaults.toml"));
        if (auto r = apply(defaults, "defaults.toml", s); !r) return tl::unexpected(r.error());
    } catch (const toml::parse_error& e) {
        return tl::unexpected(describe(e, "defaults.toml"));
    }
    if (!file) return s;
    try {
        auto user = toml::parse_file(*file);
        if (auto r = apply(user, *file, s); !r) return tl::unexpected(r.error());
    } catch (const toml::parse_error& e) {
        return tl::unexpected(describe(e, *file));
    }
    return s;
}

} // namespace play
