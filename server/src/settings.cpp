/*
 * Reads the TOML settings file into a Settings value whose defaults stand wherever a key is
 * absent. loadSettings reads the file and hands the text to parseSettings, which goes through the
 * tables one by one with the helpers of Reader. The helpers that read a value return an error or
 * nothing and leave their target's value alone when the key is absent, so calls can be chained
 * with || and stop at the first error. Errors about a setting carry the file, line and column of
 * the node concerned.
 */
#include "server/settings.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <toml++/toml.h>

namespace server {
namespace {

// An empty variable counts as unset, here and for HOME. A set XDG variable is the whole base and
// the fallback is not added: XDG_CONFIG_HOME=/cfg gives /cfg, while HOME=/home/u gives
// /home/u/.config. With neither, the path is relative to the working directory.
std::filesystem::path xdgDir(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback;
}

// The methods share only the file name, which is held by reference, so that string must outlive
// the Reader.
struct Reader {
    const std::string& file;

    SettingsError at(const toml::node& node, std::string message) const {
        // toml++ counts lines and columns from 1, which leaves 0 free for errors without a
        // position; format relies on that.
        const auto& where = node.source().begin;
        return SettingsError{file, static_cast<int>(where.line), static_cast<int>(where.column),
                             std::move(message)};
    }

    // Every key of a table must be known, so that a misspelt setting is an error and not a default.
    std::optional<SettingsError> onlyKeys(const toml::table& table, const std::string& name,
                                          std::initializer_list<const char*> keys) const {
        std::set<std::string_view> known(keys.begin(), keys.end());
        for (const auto& [key, value] : table)
            if (!known.count(key.str()))
                return at(value, "unknown setting '" + std::string(key.str()) + "' in " + name);
        return std::nullopt;
    }

    std::optional<SettingsError> string(const toml::table& t, const char* key, std::string& out) const {
        if (const auto* n = t.get(key)) {
            if (!n->is_string()) return at(*n, std::string(key) + " must be a string");
            out = **n->as_string();
        }
        return std::nullopt;
    }

    std::optional<SettingsError> boolean(const toml::table& t, const char* key, bool& out) const {
        if (const auto* n = t.get(key)) {
            if (!n->is_boolean()) return at(*n, std::string(key) + " must be true or false");
            out = **n->as_boolean();
        }
        return std::nullopt;
    }

    // An absolute http or https URL with a host, e.g. "https://lrs.example.org/xapi/".
    std::optional<SettingsError> url(const toml::table& t, const char* key, std::string& out) const {
        if (auto e = string(t, key, out)) return e;
        const auto* n = t.get(key);
        if (!n) return std::nullopt;
        // With https the separator is at 5, so a character of the host must stand at 8 and must
        // not be a slash. A scheme in upper case is refused, and so is an empty text, which has no
        // separator.
        const auto scheme = out.find("://");
        const bool ok = scheme != std::string::npos &&
                        (out.substr(0, scheme) == "http" || out.substr(0, scheme) == "https") &&
                        out.size() > scheme + 3 && out[scheme + 3] != '/' &&
                        out.find_first_of(" \t\r\n\"<>\\^`{|}") == std::string::npos;
        if (!ok)
            return at(*n, std::string(key) +
                              " must be an http or https URL like \"https://lrs.example.org/xapi/\"");
        return std::nullopt;
    }

    template <class Int>
    std::optional<SettingsError> integer(const toml::table& t, const char* key, Int& out, std::int64_t lo,
                                         std::int64_t hi) const {
        if (const auto* n = t.get(key)) {
            if (!n->is_integer()) return at(*n, std::string(key) + " must be an integer");
            auto v = **n->as_integer();
            // The range is tested on the 64-bit value before the cast, so nothing is cut off as
            // long as the caller's lo and hi fit Int.
            if (v < lo || v > hi)
                return at(*n, std::string(key) + " must be between " + std::to_string(lo) + " and " +
                                  std::to_string(hi));
            out = static_cast<Int>(v);
        }
        return std::nullopt;
    }

    std::optional<SettingsError> millis(const toml::table& t, const char* key,
                                        std::chrono::milliseconds& out) const {
        // Starting from the present value makes an absent key write the same value back. A given
        // one must lie between 1 ms and one hour.
        std::int64_t ms = out.count();
        if (auto e = integer(t, key, ms, 1, 3'600'000)) return e;
        out = std::chrono::milliseconds(ms);
        return std::nullopt;
    }

    // A list of IPv4 or IPv6 addresses in their usual text form.
    std::optional<SettingsError> addresses(const toml::table& t, const char* key,
                                           std::vector<std::string>& out) const {
        const auto* n = t.get(key);
        if (!n) return std::nullopt;
        const auto* list = n->as_array();
        if (!list) return at(*n, std::string(key) + " must be a list of addresses");
        // A given list replaces the default instead of adding to it, so an empty list leaves no
        // addresses.
        out.clear();
        for (const auto& item : *list) {
            const auto* text = item.as_string();
            // in6_addr has 16 bytes, room for either family. The bytes only serve the check; the
            // text is what is kept.
            unsigned char raw[sizeof(in6_addr)];
            if (!text || (::inet_pton(AF_INET, text->get().c_str(), raw) != 1 &&
                          ::inet_pton(AF_INET6, text->get().c_str(), raw) != 1))
                return at(item, std::string(key) + " must hold IPv4 or IPv6 addresses like \"127.0.0.1\"");
            out.push_back(text->get());
        }
        return std::nullopt;
    }

    // There are three outcomes: a table gives its pointer, an absent key gives null with err
    // untouched, and a key of another type gives null with err set. The caller therefore has to
    // look at err after its if block, not only within it.
    const toml::table* section(const toml::table& root, const char* key,
                               std::optional<SettingsError>& err) const {
        const auto* n = root.get(key);
        if (!n) return nullptr;
        if (!n->is_table()) err = at(*n, std::string(key) + " must be a table");
        return n->as_table();
    }
};

} // namespace

std::string SettingsError::format() const {
    std::ostringstream out;
    out << file;
    if (line > 0) out << ':' << line << ':' << column;
    out << ": " << message;
    return out.str();
}

std::filesystem::path defaultSettingsPath() {
    return xdgDir("XDG_CONFIG_HOME", ".config") / "resultsd" / "resultsd.toml";
}
std::filesystem::path defaultDataDir() { return xdgDir("XDG_DATA_HOME", ".local/share") / "resultsd"; }

tl::expected<Settings, SettingsError> loadSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SettingsError e{file.string(), 0, 0, "cannot read settings file"};
        // Set for a file that cannot be opened, whatever the reason, so that a caller can tell
        // this from a file with wrong content.
        e.missing = true;
        return tl::unexpected(e);
    }
    std::stringstream text;
    text << in.rdbuf();
    auto settings = parseSettings(text.str(), file.string());
    // With a settings file /etc/app/s.toml, a data_dir of "data" ends up as /etc/app/data, while
    // an absolute one stays as it is.
    if (settings) {
        settings->sourceFile = file;
        // A relative data directory is taken from the settings file's folder, not from the caller's.
        if (settings->store.dataDir.is_relative())
            settings->store.dataDir = file.parent_path() / settings->store.dataDir;
    }
    return settings;
}

tl::expected<Settings, SettingsError> parseSettings(std::string_view text, const std::string& sourceName) {
    toml::table root;
    // toml::parse reports bad syntax by throwing; it is turned into the same kind of error as a
    // wrong value, so callers have one way to handle both.
    try {
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        return tl::unexpected(SettingsError{sourceName, static_cast<int>(e.source().begin.line),
                                            static_cast<int>(e.source().begin.column),
                                            std::string(e.description())});
    }
    Reader r{sourceName};
    Settings s;
    s.store.dataDir = defaultDataDir();
    std::optional<SettingsError> err;
    if ((err = r.onlyKeys(root, "the settings file",
                          {"server", "store", "project", "login", "dashboard", "xapi"})))
        return tl::unexpected(*err);

    if (const auto* t = r.section(root, "server", err)) {
        // The list must name every key read below; one that is read but not listed would be
        // refused as unknown.
        if ((err = r.onlyKeys(*t, "[server]",
                              {"listen", "port", "endpoint", "access_key", "max_body_bytes",
                               "max_header_bytes", "request_deadline_ms", "read_timeout_ms",
                               "write_timeout_ms", "keep_alive_timeout_ms", "keep_alive_max_requests",
                               "max_connections", "io_threads", "store_threads", "trusted_proxies"})))
            return tl::unexpected(*err);
        auto& h = s.http;
        if ((err = r.string(*t, "listen", h.listen)) || (err = r.integer(*t, "port", h.port, 0, 65535)) ||
            (err = r.string(*t, "endpoint", h.endpoint)) ||
            (err = r.integer(*t, "max_body_bytes", h.maxBodyBytes, 1, std::int64_t{1} << 30)) ||
            (err = r.millis(*t, "request_deadline_ms", h.requestDeadline)) ||
            (err = r.millis(*t, "read_timeout_ms", h.readTimeout)) ||
            (err = r.millis(*t, "write_timeout_ms", h.writeTimeout)) ||
            (err = r.millis(*t, "keep_alive_timeout_ms", h.keepAliveTimeout)) ||
            (err = r.integer(*t, "keep_alive_max_requests", h.keepAliveMaxRequests, 1, 1'000'000)) ||
            (err = r.integer(*t, "max_header_bytes", h.maxHeaderBytes, 1024, 1024 * 1024)) ||
            (err = r.integer(*t, "max_connections", h.maxConnections, 1, 1'000'000)) ||
            (err = r.integer(*t, "io_threads", h.ioThreads, 0, 64)) ||
            (err = r.integer(*t, "store_threads", h.storeThreads, 1, 1024)) ||
            (err = r.addresses(*t, "trusted_proxies", h.trustedProxies)))
            return tl::unexpected(*err);
        // An endpoint like /results passes; "/" alone does not, because its first character is
        // also its last, and neither does a path that ends in a slash. The cast to unsigned char
        // is needed because std::isalnum is undefined for negative values, which bytes above 127
        // can have as char.
        if (const auto* n = t->get("endpoint")) {
            const auto& e = h.endpoint;
            bool ok = e.empty() || (e.front() == '/' && e.back() != '/');
            for (char c : e)
                ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' ||
                            c == '.');
            if (!ok)
                return tl::unexpected(
                    r.at(*n, "endpoint must be empty or a path like /results (letters, digits, / - _ .)"));
        }
        // Read apart from the strings above because the settings keep only what
        // AccessKey::fromSecret makes of it. The minimum of 16 counts bytes, so a letter outside
        // ASCII counts more than once.
        if (const auto* n = t->get("access_key")) {
            if (!n->is_string()) return tl::unexpected(r.at(*n, "access_key must be a string"));
            std::string key = **n->as_string();
            if (key.size() < 16) return tl::unexpected(r.at(*n, "access_key must be at least 16 characters"));
            h.accessKey = AccessKey::fromSecret(key);
        }
    }
    // Catches a `server` key that is not a table: section then returned null and the block was
    // skipped. The same line after each further table does the same.
    if (err) return tl::unexpected(*err);

    if (const auto* t = r.section(root, "store", err)) {
        if ((err = r.onlyKeys(*t, "[store]", {"data_dir", "postgres_url", "pool_size"})))
            return tl::unexpected(*err);
        std::string dir;
        if ((err = r.string(*t, "data_dir", dir)) ||
            (err = r.string(*t, "postgres_url", s.store.postgresUrl)) ||
            (err = r.integer(*t, "pool_size", s.store.poolSize, 1, 256)))
            return tl::unexpected(*err);
        // An empty data_dir counts as not given, so the default from defaultDataDir stays.
        if (!dir.empty()) s.store.dataDir = dir;
    }
    if (err) return tl::unexpected(*err);

    if (const auto* t = r.section(root, "project", err)) {
        if ((err = r.onlyKeys(*t, "[project]", {"prefix", "game_id", "pass_percentage"})) ||
            (err = r.string(*t, "prefix", s.projectPrefix)) ||
            (err = r.integer(*t, "pass_percentage", s.dashboard.passPercentage, 0, 100)))
            return tl::unexpected(*err);
        // gameId is set only if the key is there; otherwise the 0 that id starts with would
        // overwrite its default. The full 32-bit range matches what parseSaveRecord accepts as
        // gameID.
        if (t->get("game_id")) {
            std::int32_t id = 0;
            if ((err = r.integer(*t, "game_id", id, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max())))
                return tl::unexpected(*err);
            s.login.gameId = id;
        }
    }
    if (err) return tl::unexpected(*err);
    // This stands outside the block so that the login gets the prefix also when there is no
    // [project] table and the default holds.
    s.login.prefix = s.projectPrefix;

    if (const auto* t = r.section(root, "login", err)) {
        // The default lifetime goes through a 64-bit count and back, so an absent key changes
        // nothing. The upper limit 30 * 24 * 60 is 43,200 minutes, or 30 days.
        std::int64_t minutes = s.login.tokenLifetime.count();
        if ((err = r.onlyKeys(*t, "[login]", {"token_lifetime_minutes", "parallel_checks"})) ||
            (err = r.integer(*t, "token_lifetime_minutes", minutes, 1, 30 * 24 * 60)) ||
            (err = r.integer(*t, "parallel_checks", s.login.parallelChecks, 1, 64)))
            return tl::unexpected(*err);
        s.login.tokenLifetime = std::chrono::minutes(minutes);
    }
    if (err) return tl::unexpected(*err);

    if (const auto* t = r.section(root, "dashboard", err)) {
        std::int64_t minutes = s.dashboard.signInLifetime.count();
        if ((err = r.onlyKeys(*t, "[dashboard]", {"enabled", "sign_in_minutes"})) ||
            (err = r.boolean(*t, "enabled", s.dashboard.enabled)) ||
            (err = r.integer(*t, "sign_in_minutes", minutes, 5, 7 * 24 * 60)))
            return tl::unexpected(*err);
        s.dashboard.signInLifetime = std::chrono::minutes(minutes);
    }
    if (err) return tl::unexpected(*err);

    if (const auto* t = r.section(root, "xapi", err)) {
        auto& x = s.xapi;
        std::int64_t retryMin = x.retryMin.count(), retryMax = x.retryMax.count();
        if ((err = r.onlyKeys(*t, "[xapi]",
                              {"homepage", "lrs_endpoint", "lrs_username", "lrs_password",
                               "retry_min_seconds", "retry_max_seconds", "request_timeout_ms"})) ||
            (err = r.url(*t, "homepage", x.homepage)) || (err = r.url(*t, "lrs_endpoint", x.lrsEndpoint)) ||
            (err = r.string(*t, "lrs_username", x.lrsUsername)) ||
            (err = r.string(*t, "lrs_password", x.lrsPassword)) ||
            (err = r.integer(*t, "retry_min_seconds", retryMin, 1, 86'400)) ||
            (err = r.integer(*t, "retry_max_seconds", retryMax, 1, 7 * 86'400)) ||
            (err = r.millis(*t, "request_timeout_ms", x.requestTimeout)))
            return tl::unexpected(*err);
        if (retryMax < retryMin)
            return tl::unexpected(
                r.at(*t->get("retry_max_seconds"), "retry_max_seconds must not be below retry_min_seconds"));
        x.retryMin = std::chrono::seconds(retryMin);
        x.retryMax = std::chrono::seconds(retryMax);
        while (!x.homepage.empty() && x.homepage.back() == '/') x.homepage.pop_back();
        if (x.forwarding() && x.homepage.empty())
            return tl::unexpected(r.at(*t->get("lrs_endpoint"),
                                       "lrs_endpoint needs homepage: it names the learners' accounts"));
        // A set endpoint ends in a slash from here on, whether it was given with or without one;
        // an unset one stays empty. The homepage is treated the other way round above: its closing
        // slashes are taken off.
        if (!x.lrsEndpoint.empty() && x.lrsEndpoint.back() != '/') x.lrsEndpoint += '/';
    }
    if (err) return tl::unexpected(*err);
    return s;
}

} // namespace server
