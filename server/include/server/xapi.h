// A learner's attempt as xAPI 1.0.3 statements shaped like cmi5's: launched, initialized, one
// answered per recorded question, passed or failed with the scaled score, completed, terminated.
//
// Ids are name-based UUIDs (version 5) of the attempt (its results file and start time) and the
// statement's place in it, so that sending an attempt again yields the same statements and a record
// store keeps each once. The learner is an account of `homepage` named by their user name, never an
// e-mail address. Guests are not scored, so their plays give no statements.
#pragma once

#include "server/attempts.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace server::xapi {

struct Context {
    std::string homepage; // e.g. https://results.example.org (no trailing slash)
    std::string prefix;   // the project prefix, part of the activity ids
    std::int32_t passPercentage = 80;
};

// The verbs' ids.
inline constexpr const char* verbBase = "http://adlnet.gov/expapi/verbs/";

// The statements of one attempt in the order the attempt made them; empty for a guest's play.
std::vector<nlohmann::json> statements(const ResultRow& row, const Context& context);
// The attempt's registration: the UUID that every statement of the attempt carries in its context.
std::string registration(const ResultRow& row);
// The activity id of a game (the assignable unit) and of its question n (1-based).
std::string gameActivity(const Context& context, std::int32_t game);
std::string questionActivity(const Context& context, std::int32_t game, std::size_t question);
// A name-based (version 5, SHA-1) UUID of `name` in the system's own namespace, lower-case text.
std::string nameUuid(const std::string& name);

// `dateTime` (ISO 8601 with its UTC offset) moved on by `seconds`, in the same offset; nullopt when it
// is no date and time.
std::optional<std::string> addSeconds(const std::string& dateTime, std::int64_t seconds);

} // namespace server::xapi
