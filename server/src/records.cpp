/*
 * Turns the JSON text of results and user files into checked records and back, and provides the
 * check that a named file's content must pass. checkFileContent picks the parser by the kind of
 * the file name; parseObject reads the text, the record parsers check one entry at a time, and
 * checkAgainstName compares a results file with its name. The first fault ends the work, and a
 * fault inside a record comes with its place, as in "guest.duration: negative". The toJson and
 * encode functions write the same fields that the parsers demand, so both sides have to change
 * together.
 */
#include "server/records.h"

#include "server/names.h"
#include "server/passwords.h"

#include <limits>
#include <regex>

namespace server {
namespace {

using nlohmann::json;

tl::unexpected<std::string> fail(std::string_view where, std::string_view what) {
    return tl::unexpected(std::string(where) + ": " + std::string(what));
}

// nlohmann stores a non-negative literal as unsigned, and is_number_integer is true for it too, so
// the unsigned case has to come first: read as int64, 18446744073709551615 would turn into -1 and
// pass. Numbers with a fraction or an exponent, 3.0 among them, are floats and are refused.
bool isInt32(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

// The whole text has to match, and only its shape is tested: digits in their places, an optional
// fraction of one to nine digits, then Z or a signed offset. The ranges of month, day and hour are
// not looked at. The pattern is static because building a std::regex is costly.
bool isLocalIsoDateTime(const std::string& text) {
    static const std::regex pattern(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:\d{2}))");
    return std::regex_match(text, pattern);
}

tl::expected<json, std::string> parseObject(std::string_view content) {
    // With exceptions turned off by the last argument, a syntax error comes back as a discarded
    // value, which has to be tested before anything else is asked of doc.
    json doc = json::parse(content.begin(), content.end(), nullptr, false);
    if (doc.is_discarded()) return tl::unexpected(std::string("not valid JSON"));
    if (!doc.is_object()) return tl::unexpected(std::string("top level is not a JSON object"));
    return doc;
}

// Each record of a results file is the play its name tells of: the learner's under their own name
// (a guest's under "guest", with the guest's number as user name) and of the name's game.
std::string checkAgainstName(const ResultsName& name, const SaveFile& file) {
    const bool guest = name.kind == FileKind::GuestResults;
    const std::string key = guest ? "guest" : name.who;
    // A JSON object keeps a key once and one key alone is accepted here, so a file that passes
    // holds at most one record; an empty object passes as well.
    for (const auto& [k, record] : file) {
        if (k != key)
            return printable(k) + ": a record of " + (guest ? "a guest" : "this learner") + " goes under \"" +
                   key + "\"";
        if (record.username != name.who)
            return k + ".username: \"" + printable(record.username) + "\" differs from the file name's \"" +
                   name.who + "\"";
        if (record.gameID != name.gameId)
            return k + ".gameID: " + std::to_string(record.gameID) + " differs from the file name's game " +
                   std::to_string(name.gameId);
    }
    return {};
}

} // namespace

int SaveRecord::pointsEarned() const {
    int n = 0;
    for (bool r : results) n += r ? 1 : 0;
    return n;
}

tl::expected<SaveRecord, std::string> parseSaveRecord(const json& v, std::string_view where) {
    if (!v.is_object()) return fail(where, "expected an object");
    static const char* fields[] = {"username", "dateTime", "gameID",     "duration",
                                   "answers",  "results",  "percentage", "platform"};
    // The fields must be known to be there before the code below reads them, because operator[] on
    // a const json has undefined behaviour for an absent key.
    for (const char* f : fields)
        if (!v.contains(f)) return fail(where, std::string("missing field ") + f);
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (const char* f : fields) known = known || it.key() == f;
        if (!known) return fail(where, "unknown field " + it.key());
    }
    const std::string w(where);
    SaveRecord r;
    if (!v["username"].is_string()) return fail(w + ".username", "expected a string");
    r.username = v["username"].get<std::string>();
    if (!v["dateTime"].is_string() || !isLocalIsoDateTime(v["dateTime"].get<std::string>()))
        return fail(w + ".dateTime",
                    "expected ISO 8601 local time with UTC offset, e.g. 2024-05-03T14:07:09+02:00");
    r.dateTime = v["dateTime"].get<std::string>();
    for (auto [name, target] : {std::pair{"gameID", &r.gameID}, std::pair{"duration", &r.duration},
                                std::pair{"percentage", &r.percentage}}) {
        // gameID may be any 32-bit value, also a negative one; duration and percentage are
        // narrowed further after the loop.
        if (!isInt32(v[name])) return fail(w + "." + name, "expected a 32-bit integer");
        *target = v[name].get<std::int32_t>();
    }
    if (r.duration < 0) return fail(w + ".duration", "negative");
    if (r.percentage < 0 || r.percentage > 100) return fail(w + ".percentage", "outside 0 to 100");
    if (!v["answers"].is_array()) return fail(w + ".answers", "expected an array of integer arrays");
    for (std::size_t i = 0; i < v["answers"].size(); ++i) {
        const auto& a = v["answers"][i];
        const auto at = w + ".answers[" + std::to_string(i) + "]";
        if (!a.is_array()) return fail(at, "expected an array of integers");
        std::vector<std::int32_t> slots;
        for (std::size_t j = 0; j < a.size(); ++j) {
            if (!isInt32(a[j])) return fail(at + "[" + std::to_string(j) + "]", "expected a 32-bit integer");
            slots.push_back(a[j].get<std::int32_t>());
        }
        r.answers.push_back(std::move(slots));
    }
    if (!v["results"].is_array()) return fail(w + ".results", "expected an array of booleans");
    for (std::size_t i = 0; i < v["results"].size(); ++i) {
        if (!v["results"][i].is_boolean())
            return fail(w + ".results[" + std::to_string(i) + "]", "expected a boolean");
        r.results.push_back(v["results"][i].get<bool>());
    }
    if (r.results.size() != r.answers.size())
        return fail(w + ".results", "not one entry per entry of answers");
    if (!v["platform"].is_string()) return fail(w + ".platform", "expected a string");
    r.platform = v["platform"].get<std::string>();
    return r;
}

// `where` is more than a label for messages here: username has to equal it, so a caller must pass
// the key of the record and not a longer path.
tl::expected<UserLoginRecord, std::string> parseUserLoginRecord(const json& v, std::string_view where) {
    if (!v.is_object()) return fail(where, "expected an object");
    const std::string w(where);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "username" && it.key() != "password") return fail(where, "unknown field " + it.key());
    if (!v.contains("username") || !v["username"].is_string())
        return fail(w + ".username", "expected a string");
    if (!v.contains("password") || !v["password"].is_string())
        return fail(w + ".password", "expected a string");
    UserLoginRecord r{v["username"].get<std::string>(), v["password"].get<std::string>()};
    if (r.username != where) return fail(w + ".username", "differs from its key");
    if (!isPasswordHash(r.password)) return fail(w + ".password", "not an argon2id hash string");
    return r;
}

tl::expected<SaveFile, std::string> parseSaveFile(std::string_view content) {
    auto doc = parseObject(content);
    if (!doc) return tl::unexpected(doc.error());
    SaveFile out;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        auto record = parseSaveRecord(it.value(), it.key());
        if (!record) return tl::unexpected(record.error());
        out.emplace(it.key(), std::move(*record));
    }
    return out;
}

tl::expected<UserFile, std::string> parseUserFile(std::string_view content) {
    auto doc = parseObject(content);
    if (!doc) return tl::unexpected(doc.error());
    UserFile out;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        auto record = parseUserLoginRecord(it.value(), it.key());
        if (!record) return tl::unexpected(record.error());
        out.emplace(it.key(), std::move(*record));
    }
    return out;
}

// Writes exactly the fields that parseSaveRecord demands; a field added on one side alone would
// make the parser refuse what this writes.
json toJson(const SaveRecord& r) {
    return json{{"username", r.username},     {"dateTime", r.dateTime}, {"gameID", r.gameID},
                {"duration", r.duration},     {"answers", r.answers},   {"results", r.results},
                {"percentage", r.percentage}, {"platform", r.platform}};
}

json toJson(const UserLoginRecord& r) { return json{{"username", r.username}, {"password", r.password}}; }

std::string encodeUserFile(const UserFile& file) {
    // Starting from an explicit object makes an empty file come out as {}; a default json would be
    // written as null, which parseObject refuses.
    json doc = json::object();
    for (const auto& [key, record] : file) doc[key] = toJson(record);
    return doc.dump(2);
}

std::string encodeSaveFile(const SaveFile& file) {
    json doc = json::object();
    for (const auto& [key, record] : file) doc[key] = toJson(record);
    return doc.dump(2);
}

// An empty return means that the content is accepted.
std::string checkFileContent(std::string_view name, std::string_view content) {
    switch (classifyFileName(name)) {
    case FileKind::UserFile: {
        auto file = parseUserFile(content);
        return file ? std::string() : file.error();
    }
    case FileKind::LearnerResults:
    case FileKind::GuestResults: {
        auto file = parseSaveFile(content);
        if (!file) return file.error();
        // The dereference relies on parseResultsFileName accepting each name that classifyFileName
        // puts into these two kinds.
        return checkAgainstName(*parseResultsFileName(name), *file);
    }
    case FileKind::GamesFile:
    case FileKind::Other:
        break;
    }
    // Games files and files of other kinds need only be a JSON object; what is inside is not
    // looked at.
    auto doc = parseObject(content);
    return doc ? std::string() : doc.error();
}

} // namespace server
