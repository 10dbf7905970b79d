/*
 * Builds the settings in two passes over one Settings object: the embedded defaults first, then
 * the user's TOML file when one is given. Both passes go through apply, which makes a TableReader
 * for each table it knows. A reader writes a setting only when its key is present, so what the
 * second file leaves out keeps the value of the first pass. The first error ends the load and
 * comes back as text with its position. Relative paths are resolved last, on the merged values.
 */
#include "Settings.h"

#include "defaults.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <toml++/toml.h>

namespace play {

namespace {
std::string where(const std::string& file, const toml::source_region& source) {
    return file + ":" + std::to_string(source.begin.line) + ":" + std::to_string(source.begin.column) + ": ";
}

std::string describe(const toml::parse_error& e, const std::string& file) {
    return where(file, e.source()) + std::string(e.description());
}

// Reads the keys of one table into their settings; unknown keys and wrong types are errors.
class TableReader {
public:
    // m_node is looked up with m_table, not with the moved-from parameter, so m_table has to stay
    // declared before m_node. A missing table gives an empty view, on which each key reads as
    // absent.
    TableReader(const toml::table& root, const std::string& file, std::string table)
        : m_file(file), m_table(std::move(table)), m_node(root[m_table]) {}

    // A missing key is a success that leaves `out` as it was; the other readers follow the same
    // rule, and the layering of user file over defaults rests on it.
    tl::expected<void, std::string> text(const char* key, std::string& out) {
        if (auto node = m_node[key]) {
            auto value = node.value<std::string>();
            if (!value || !node.is_string()) return fail(*node.node(), key, "must be a string");
            out = *value;
        }
        return {};
    }
    // Reading as double lets a whole number such as 10 pass as well as 2.5. Zero is refused, 3600
    // is still accepted.
    tl::expected<void, std::string> seconds(const char* key, float& out) {
        if (auto node = m_node[key]) {
            auto value = node.value<double>();
            if (!value || *value <= 0 || *value > 3600)
                return fail(*node.node(), key, "must be a number of seconds above 0 and at most 3600");
            out = static_cast<float>(*value);
        }
        return {};
    }
    tl::expected<void, std::string> url(const char* key, std::string& out) {
        if (auto r = text(key, out); !r) return r;
        // rfind with position 0 matches only at the start of the string. The test is
        // case-sensitive, and an empty string passes as "no address".
        if (!out.empty() && out.rfind("http://", 0) != 0 && out.rfind("https://", 0) != 0)
            return fail(*m_node[key].node(), key, "must start with http:// or https://");
        return {};
    }
    tl::expected<void, std::string> flag(const char* key, bool& out) {
        if (auto node = m_node[key]) {
            if (!node.is_boolean()) return fail(*node.node(), key, "must be true or false");
            out = *node.value<bool>();
        }
        return {};
    }
    tl::expected<void, std::string> pixels(const char* key, int& out) {
        if (auto node = m_node[key]) {
            auto value = node.value<int>();
            // value<int>() would also convert a float such as 1280.0, so the node's own type is
            // checked too. A number too large for int leaves `value` empty and gets the same
            // error.
            if (!node.is_integer() || !value || *value <= 0 || *value > 16384)
                return fail(*node.node(), key, "must be a whole number of pixels above 0");
            out = *value;
        }
        return {};
    }
    tl::expected<void, std::string> number(const char* key, float& out, double min, double max) {
        if (auto node = m_node[key]) {
            auto value = node.value<double>();
            if (!node.is_number() || !value || *value < min || *value > max) {
                // The bounds are put into the text by a stream, which prints 0.25 and 4 without
                // trailing zeros: "must be a number from 0.25 to 4". Both bounds are themselves
                // allowed.
                std::ostringstream what;
                what << "must be a number from " << min << " to " << max;
                return fail(*node.node(), key, what.str().c_str());
            }
            out = static_cast<float>(*value);
        }
        return {};
    }
    // A string that is one of two words; `out` says whether it is the second.
    tl::expected<void, std::string> choice(const char* key, bool& out, const char* first,
                                           const char* second) {
        if (auto node = m_node[key]) {
            auto value = node.value<std::string>();
            if (!node.is_string() || (*value != first && *value != second))
                return fail(*node.node(), key,
                            (std::string("must be \"") + first + "\" or \"" + second + "\"").c_str());
            // With "mobile" and "headset" as the words, "headset" stores true and "mobile" false.
            // The type test above comes first because `value` is empty for a node that is not a
            // string.
            out = *value == second;
        }
        return {};
    }
    // After every key was read: any other key is a mistake (a misspelt key would be ignored).
    tl::expected<void, std::string> onlyKeys(std::initializer_list<std::string_view> known) {
        const toml::table* t = m_node.as_table();
        if (!t) {
            // A line such as `window = 3` gets this far without an error, since looking up a key
            // in a non-table finds nothing. This check is what reports it; a table that is absent
            // altogether is fine.
            if (m_node)
                return tl::unexpected(where(m_file, m_node.node()->source()) + m_table + " must be a table");
            return {};
        }
        for (auto&& [key, value] : *t) {
            bool ok = false;
            for (auto k : known) ok = ok || key.str() == k;
            if (!ok) return fail(value, std::string(key.str()).c_str(), "is not a setting");
        }
        return {};
    }

private:
    tl::unexpected<std::string> fail(const toml::node& node, const char* key, const char* what) {
        return tl::unexpected(where(m_file, node.source()) + m_table + "." + key + " " + what);
    }
    // Held by reference, so the caller's file name must outlive the reader.
    const std::string& m_file;
    std::string m_table;
    toml::node_view<const toml::node> m_node;
};

// Writes into `s` as it goes, so after an error `s` is partly changed and has to be dropped, as
// loadSettings does.
tl::expected<void, std::string> apply(const toml::table& t, const std::string& file, Settings& s) {
    TableReader network(t, file, "network");
    if (auto r = network.text("reachability_url", s.reachabilityUrl); !r) return r;
    if (auto r = network.onlyKeys({"reachability_url"}); !r) return r;

    TableReader results(t, file, "results");
    // The braced list runs all its readers, left to right, before the loop looks at a result. The
    // loop then returns the first error in list order, so a wrong value is reported ahead of an
    // unknown key. The names given to onlyKeys must match the keys read here: a key missing from
    // that list is refused in the user's file.
    for (auto r :
         {results.url("server", s.results.server), results.url("testing_server", s.results.testingServer),
          results.text("access_key", s.results.accessKey),
          results.seconds("timeout_seconds", s.results.timeoutSeconds),
          results.text("ca_file", s.results.caFile),
          results.onlyKeys({"server", "testing_server", "access_key", "timeout_seconds", "ca_file"})})
        if (!r) return r;

    TableReader storage(t, file, "storage");
    for (auto r : {storage.text("saves", s.saveFolder), storage.text("pending", s.pendingFolder),
                   storage.onlyKeys({"saves", "pending"})})
        if (!r) return r;

    TableReader window(t, file, "window");
    for (auto r :
         {window.pixels("width", s.width), window.pixels("height", s.height),
          window.flag("fullscreen", s.fullscreen), window.number("ui_scale", s.uiScale, 0.25, 4),
          window.flag("subtitles", s.subtitles), window.choice("mode", s.headsetMode, "mobile", "headset"),
          window.onlyKeys({"width", "height", "fullscreen", "ui_scale", "subtitles", "mode"})})
        if (!r) return r;

    TableReader authoring(t, file, "authoring");
    for (auto r :
         {authoring.text("test_learner", s.testLearner), authoring.text("test_password", s.testPassword),
          authoring.onlyKeys({"test_learner", "test_password"})})
        if (!r) return r;

    TableReader audio(t, file, "audio");
    for (auto r :
         {audio.number("master", s.masterVolume, 0, 1), audio.number("music", s.musicVolume, 0, 1),
          audio.number("speech", s.speechVolume, 0, 1), audio.onlyKeys({"master", "music", "speech"})})
        if (!r) return r;
    return {};
}
} // namespace

std::optional<std::string> userSettingsFile() {
    namespace fs = std::filesystem;
    fs::path base;
    // A variable that is set but empty counts as unset, and the search moves on to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return std::nullopt;
    fs::path file = base / "trainer" / "play.toml";
    std::error_code ec;
    // With the error_code overload a folder that can't be read gives false instead of an
    // exception, so it is treated like a missing file.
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
    // Without a user file the paths are returned as the defaults give them, relative or not.
    if (!file) return s;
    try {
        // A file that can't be opened also throws parse_error, so a named but missing file is an
        // error and doesn't fall back to the defaults.
        auto user = toml::parse_file(*file);
        if (auto r = apply(user, *file, s); !r) return tl::unexpected(r.error());
    } catch (const toml::parse_error& e) {
        return tl::unexpected(describe(e, *file));
    }
    // Relative folders are taken from the settings file's folder.
    auto base = std::filesystem::path(*file).parent_path();
    // A `saves` of "saves" in /home/a/play.toml becomes /home/a/saves. Empty values are skipped
    // because an empty path counts as relative and would turn into the base folder, losing its
    // meaning of "use the usual place".
    for (std::string* folder : {&s.saveFolder, &s.pendingFolder, &s.results.caFile})
        if (!folder->empty() && std::filesystem::path(*folder).is_relative())
            *folder = (base / *folder).string();
    return s;
}

} // namespace play
