#pragma once
// The runner's settings: embedded defaults (defaults.toml), overridden key by key by a TOML
// file. Errors read "file:line:col: message".
#include "engine/Cloud.h"

#include <optional>
#include <string>
#include <tl/expected.hpp>

namespace play {

struct Settings {
    std::string reachabilityUrl;   // [network] reachability_url
    engine::CloudSettings results; // [results] server, testing_server, access_key, timeout_seconds, ca_file
    std::string saveFolder;        // [storage] saves; empty: $XDG_DATA_HOME/trainer
    std::string pendingFolder;     // [storage] pending; empty: $XDG_STATE_HOME/trainer
    // [window] (ignored headless)
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    float uiScale = 1;
    bool subtitles = true;
    bool headsetMode = false; // mode: "mobile" or "headset"
    // [authoring] the learner --start-at logs in as; no name: a guest. Never logged.
    std::string testLearner;
    std::string testPassword;
    // [audio] volumes, 0 to 1
    float masterVolume = 1;
    float musicVolume = 1;
    float speechVolume = 1;
};

tl::expected<Settings, std::string> loadSettings(const std::optional<std::string>& file);

// $XDG_CONFIG_HOME/trainer/play.toml (or ~/.config/...), when it exists.
std::optional<std::string> userSettingsFile();

} // namespace play
