#pragma once
// The runner's settings: embedded defaults (defaults.toml), overridden key by key by a TOML file.
#include <optional>
#include <string>
#include <tl/expected.hpp>

namespace play {

struct Settings {
    std::string reachabilityUrl;
    // The window (ignored headless).
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    float uiScale = 1;
    bool subtitles = true;
    bool headsetMode = false; // "mode": "mobile" or "headset"
    // Volumes, 0 to 1.
    float masterVolume = 1;
    float musicVolume = 1;
    float speechVolume = 1;
};

// Errors read "file:line:col: message".
tl::expected<Settings, std::string> loadSettings(const std::optional<std::string>& file);

// $XDG_CONFIG_HOME/trainer/play.toml (or ~/.config/...), when it exists.
std::optional<std::string> userSettingsFile();

} // namespace play
