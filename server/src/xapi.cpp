/*
 * Turns one stored attempt into an ordered list of xAPI statements, from launched to terminated.
 * The ids are name-based: the attempt's file, user and start time give a registration, and the
 * registration plus a role gives each statement id, so rebuilding the same attempt repeats its
 * ids. End times come from adding the duration to the start through day-number arithmetic, with no
 * use of the machine's time zone.
 */
#include "server/xapi.h"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstdio>

namespace server::xapi {
namespace {

using nlohmann::json;

// The system's own namespace of name-based ids; never change it, or sent statements get new ids.
constexpr const char* idNamespace = "3f6c2a9e-8d41-4b7a-b1e5-62c0d9a47f18";

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day is the last day of its year: 2024-02-29 counts as
    // year 2023, month index 11.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, the integer formula gives the days before each month: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and the last term moves day 0 to 1970-01-01: that date gives
    // era 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil; both must keep the same March-based year and the same offset.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the era's last day, 146096, still gives year 399
    // and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

json languageMap(const std::string& text) { return json{{"en-US", text}}; }

json verb(const char* name) {
    return json{{"id", std::string(verbBase) + name}, {"display", languageMap(name)}};
}

// ISO 8601 duration of whole seconds, e.g. PT125S.
std::string isoDuration(std::int64_t seconds) { return "PT" + std::to_string(seconds) + "S"; }

} // namespace

// The same name gives the same id in every run, so callers must build names that differ wherever
// ids must differ.
std::string nameUuid(const std::string& name) {
    static const boost::uuids::uuid ns = boost::uuids::string_generator()(idNamespace);
    boost::uuids::name_generator_sha1 generate(ns);
    return boost::uuids::to_string(generate(name));
}

// Returns nothing unless the text is a full date and time followed by Z or a signed hh:mm offset.
// Adding 125 to 2024-02-28T23:59:00+02:00 gives 2024-02-29T00:01:05+02:00.
std::optional<std::string> addSeconds(const std::string& t, std::int64_t seconds) {
    int y, mo, d, h, mi, s, consumed = 0;
    // %n is not counted among the six fields. Requiring 19 characters turns away shortened fields
    // such as 2024-1-5, which sscanf alone would accept.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    std::size_t at = 19;
    while (at < t.size() && (t[at] == '.' || (t[at] >= '0' && t[at] <= '9'))) ++at; // fractions are dropped
    const std::string zone = t.substr(at);
    // The local time moves on in its own offset.
    int oh, om;
    // oh and om only prove that the offset is numeric; the zone text itself is appended unchanged
    // at the end.
    if (zone != "Z" && (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
                        std::sscanf(zone.c_str() + 1, "%2d:%2d", &oh, &om) != 2))
        return std::nullopt;
    std::int64_t total = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                         h * 3600 + mi * 60 + s + seconds;
    // Rounds down, not towards zero, so times before 1970 keep a rest of 0 to 86399: a total of -1
    // gives day -1 and 23:59:59.
    std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    std::int64_t rest = total - days * 86400;
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char out[96];
    std::snprintf(out, sizeof(out), "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(year),
                  month, day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return std::string(out) + zone;
}

// Changing the order or spelling of these parts would change the registration and every statement
// id built on it.
std::string registration(const ResultRow& row) {
    return nameUuid("attempt/" + row.fileName + "/" + row.record.username + "/" + row.record.dateTime);
}

// An empty prefix adds no path segment, which avoids a double slash.
std::string gameActivity(const Context& c, std::int32_t game) {
    return c.homepage + "/xapi/activities/" + (c.prefix.empty() ? std::string() : c.prefix + "/") + "game/" +
           std::to_string(game);
}

std::string questionActivity(const Context& c, std::int32_t game, std::size_t question) {
    return gameActivity(c, game) + "/question/" + std::to_string(question);
}

// Guest attempts give an empty list. Otherwise r.answers needs an entry for each of r.results, as
// the two are read by the same index.
std::vector<json> statements(const ResultRow& row, const Context& c) {
    if (row.guest()) return {};
    const auto& r = row.record;
    const std::string reg = registration(row);
    const std::string game = gameActivity(c, r.gameID);
    const std::string start = r.dateTime;
    // A start time that cannot be parsed also serves as the end time, so the statements are still
    // produced.
    const std::string end = addSeconds(r.dateTime, r.duration).value_or(r.dateTime);
    const json actor{{"objectType", "Agent"}, {"account", {{"homePage", c.homepage}, {"name", r.username}}}};
    const json unit{{"objectType", "Activity"},
                    {"id", game},
                    {"definition",
                     {{"name", languageMap("Game " + std::to_string(r.gameID))},
                      {"type", "http://adlnet.gov/expapi/activities/lesson"}}}};
    // The role, not the verb, makes the id unique within an attempt: answered occurs once per
    // question, so its roles are answered/1, answered/2 and so on.
    auto statement = [&](const std::string& role, const char* verbName, const json& object,
                         const std::string& time, const json& contextActivities) {
        json s{{"id", nameUuid(reg + "/" + role)},
               {"actor", actor},
               {"verb", verb(verbName)},
               {"object", object},
               {"timestamp", time},
               {"context",
                {{"registration", reg},
                 {"platform", r.platform},
                 {"language", "en-US"},
                 {"contextActivities", contextActivities}}}};
        return s;
    };
    const json categoryOnly{
        {"category", json::array({{{"id", "https://w3id.org/xapi/cmi5/context/categories/cmi5"}}})}};
    const json withParent{{"parent", json::array({{{"id", game}, {"objectType", "Activity"}}})},
                          {"category", categoryOnly["category"]}};

    std::vector<json> out;
    out.push_back(statement("launched", "launched", unit, start, categoryOnly));
    out.push_back(statement("initialized", "initialized", unit, start, categoryOnly));
    for (std::size_t i = 0; i < r.results.size(); ++i) {
        std::string response;
        for (auto choice : r.answers[i]) {
            // Zeros are left out of the response: choices 3, 0, 5 become 3[,]5, and all zeros
            // leave an empty string.
            if (choice == 0) continue;
            if (!response.empty()) response += "[,]";
            response += std::to_string(choice);
        }
        json question{{"objectType", "Activity"},
                      {"id", questionActivity(c, r.gameID, i + 1)},
                      {"definition",
                       {{"name", languageMap("Question " + std::to_string(i + 1))},
                        {"type", "http://adlnet.gov/expapi/activities/cmi.interaction"},
                        {"interactionType", "choice"}}}};
        auto s = statement("answered/" + std::to_string(i + 1), "answered", question, end, withParent);
        s["result"] = {{"response", response}, {"success", static_cast<bool>(r.results[i])}};
        out.push_back(std::move(s));
    }
    // The verdict picks role and verb together, so an attempt judged again with another pass
    // percentage gets a different id if the outcome flips.
    const bool passed = row.passed(c.passPercentage);
    auto verdict =
        statement(passed ? "passed" : "failed", passed ? "passed" : "failed", unit, end, categoryOnly);
    // Scaled is the percentage as a fraction, 85 giving 0.85; dividing by 100.0 keeps the
    // decimals.
    verdict["result"] = {
        {"score", {{"scaled", r.percentage / 100.0}, {"raw", r.percentage}, {"min", 0}, {"max", 100}}},
        {"success", passed},
        {"duration", isoDuration(r.duration)}};
    out.push_back(std::move(verdict));
    // Completion is reported for failed attempts too; only the verdict above depends on the score.
    auto completed = statement("completed", "completed", unit, end, categoryOnly);
    completed["result"] = {{"completion", true}, {"duration", isoDuration(r.duration)}};
    out.push_back(std::move(completed));
    auto terminated = statement("terminated", "terminated", unit, end, categoryOnly);
    terminated["result"] = {{"duration", isoDuration(r.duration)}};
    out.push_back(std::move(terminated));
    return out;
}

} // namespace server::xapi
