#pragma once
// The runner's settings: embedded defaults, overridden by a TOML file.
#include <tl/expected.hpp>

#include <optional>
#include <string>

namespace play {

struct Settings {
    std::string reachabilityUrl;
};

// Errors read "file:line:col: message".
tl::expected<Settings, std::string> loadSettings(const std::optional<std::string>& file);

// $XDG_CONFIG_HOME/trainer/play.toml (or ~/.config/...), when it exists.
std::optional<std::string> userSettingsFile();

} // namespace play
