#include "Settings.h"

#include "defaults.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace play {

namespace {
std::string describe(const toml::parse_error& e, const std::string& file) {
    std::ostringstream out;
    out << file << ':' << e.source().begin.line << ':' << e.source().begin.column << ": " << e.description();
    return out.str();
}

tl::expected<void, std::string> apply(const toml::table& t, const std::string& file, Settings& s) {
    if (auto node = t.at_path("network.reachability_url")) {
        auto value = node.value<std::string>();
        if (!value) {
            auto& where = node.node()->source().begin;
            return tl::unexpected(file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) +
                                  ": network.reachability_url must be a string");
        }
        s.reachabilityUrl = *value;
    }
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
