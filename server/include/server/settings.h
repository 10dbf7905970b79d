// Settings of the server and the admin tool, read from one TOML file.
#pragma once

#include "server/access_key.h"
#include "server/store.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <vector>

namespace server {

struct HttpSettings {
    std::string listen = "127.0.0.1";
    int port = 8080;
    std::string endpoint = "/results"; // the game's `connection`: path prefix of every route
    std::optional<AccessKey> accessKey;
    std::size_t maxBodyBytes = 1024 * 1024;
    // The request line and header fields together; past it the answer is 431.
    std::size_t maxHeaderBytes = 8192;
    // A request must arrive whole within this time from its first byte, however it trickles in.
    std::chrono::milliseconds requestDeadline{10'000};
    // The longest wait for the next bytes of a request that has begun.
    std::chrono::milliseconds readTimeout{5'000};
    std::chrono::milliseconds writeTimeout{5'000};
    std::chrono::milliseconds keepAliveTimeout{5'000};
    std::size_t keepAliveMaxRequests = 1000;
    // Open connections at most; the next one is answered 503 and closed.
    std::size_t maxConnections = 4096;
    // Threads that serve the sockets; 0 means one for each core this process may run on (at most 8).
    std::size_t ioThreads = 0;
    // Threads that call the store; the sockets never wait for it.
    std::size_t storeThreads = 16;
    // Peers (e.g. the TLS front on the same host) whose X-Real-IP header names the client.
    std::vector<std::string> trustedProxies;
};

// What the login route needs: whose files it looks at, how long a learner token lasts, and how many
// password checks may run at once.
struct LoginSettings {
    std::string prefix;                 // copy of [project] prefix: the game's projectPrefix
    std::optional<std::int32_t> gameId; // copy of [project] game_id: the game's gameId; login needs it
    std::chrono::minutes tokenLifetime{240};
    // Each check of an argon2id hash made with the INTERACTIVE limits holds 64 MiB while it runs.
    std::size_t parallelChecks = 4;
};

// The instructors' dashboard under `endpoint + "/admin/"`.
struct DashboardSettings {
    bool enabled = true;
    // A sign-in lasts this long, however busy; then the instructor signs in again.
    std::chrono::minutes signInLifetime{480};
    // From this percentage on an attempt counts as passed (the overview, the learner pages and xAPI).
    std::int32_t passPercentage = 80;
};

// xAPI statements of the learners' attempts and their forwarding to a learning record store.
struct XapiSettings {
    // The site that names learners' accounts (account.homePage) and the base of the activity ids;
    // xAPI needs it (an absolute http or https URL, no trailing slash).
    std::string homepage;
    // The record store's xAPI endpoint (e.g. https://lrs.example.org/xapi/); empty: no forwarding.
    std::string lrsEndpoint;
    std::string lrsUsername; // HTTP Basic credentials of the record store
    std::string lrsPassword;
    std::chrono::seconds retryMin{10}; // the first wait after a failed send, doubled each time
    std::chrono::seconds retryMax{3600};
    std::chrono::milliseconds requestTimeout{10'000};

    bool forwarding() const { return !lrsEndpoint.empty(); }
};

struct Settings {
    HttpSettings http;
    StoreSettings store;
    LoginSettings login;
    DashboardSettings dashboard;
    XapiSettings xapi;
    std::string projectPrefix;
    std::filesystem::path sourceFile;
};

struct SettingsError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    bool missing = false; // the file itself could not be read

    // "file:line:col: message" (line and column left out when unknown).
    std::string format() const;
};

// $XDG_CONFIG_HOME/resultsd/resultsd.toml, with the usual fallback to ~/.config.
std::filesystem::path defaultSettingsPath();
// $XDG_DATA_HOME/resultsd, with the usual fallback to ~/.local/share.
std::filesystem::path defaultDataDir();

tl::expected<Settings, SettingsError> loadSettings(const std::filesystem::path& file);
tl::expected<Settings, SettingsError> parseSettings(std::string_view text, const std::string& sourceName);

} // namespace server
