// The learners' attempts as the dashboard, the CSV and the xAPI statements see them: every results
// file of a project, current or archived by a retake reset, with the figures derived from them.
//
// Questions are known only by their position in a record (`answers[i]`, `results[i]`): question n of
// a game is the n-th question recorded in a play. A question whose right choice was never made is not
// recorded at all (the record is then shorter), so "never" counts the plays of that game that hold no
// entry at that position.
#pragma once

#include "server/names.h"
#include "server/records.h"
#include "server/store.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// One record of one results file: a learner's or a guest's play.
struct ResultRow {
    std::string fileName;
    ResultsName name;
    SaveRecord record;
    std::int64_t version = 0;
    std::int64_t storedMs = 0;
    std::optional<std::int64_t> resetMs; // set when a retake reset archived the file
    std::string resetBy;

    bool guest() const { return name.kind == FileKind::GuestResults; }
    // The learner's local date of the play, "YYYY-MM-DD".
    std::string localDate() const { return record.dateTime.substr(0, 10); }
    bool passed(std::int32_t passPercentage) const { return !guest() && record.percentage >= passPercentage; }
};

struct AttemptSet {
    std::vector<ResultRow> rows;         // current files in name order, then archived ones oldest first
    std::vector<std::string> unreadable; // names of files whose content is not the file encoding
};

// Every attempt of project `prefix`. May throw StoreError.
AttemptSet loadAttempts(Store& store, std::string_view prefix, bool withArchived = true);
// A retake reset: archives and removes `user`'s results file of `game` and logs `actor` doing it, in one
// transaction. False (nothing changed) when there is no such file. May throw StoreError.
bool resetAttempt(Store& store, std::string_view prefix, const std::string& user, std::int32_t game,
                  const std::string& actor, std::int64_t nowMs);
// The records of one stored results file, or an error text.
tl::expected<std::vector<ResultRow>, std::string> rowsOf(const StoredFile& file, const ResultsName& name);

struct AttemptFilter {
    std::optional<std::string> from, to; // inclusive local dates, "YYYY-MM-DD"
    std::optional<std::int32_t> game;
    std::optional<std::string> learner;

    bool matches(const ResultRow& row) const;
};

// True for "YYYY-MM-DD" with a month 01-12 and a day 01-31.
bool isDate(std::string_view text);

struct QuestionSummary {
    std::size_t index = 0;                           // 0-based position in the record
    std::size_t plays = 0;                           // learners' plays of the game in the filter
    std::size_t rightFirst = 0;                      // results[i] true: no wrong choice before the right one
    std::size_t afterRetries = 0;                    // results[i] false: recorded after wrong choices
    std::size_t never = 0;                           // plays without this question recorded
    std::map<std::int32_t, std::size_t> chosenBy;    // choice -> plays in which it was chosen
    std::map<std::int32_t, std::size_t> firstChoice; // choice -> plays in which it came first

    std::size_t recorded() const { return rightFirst + afterRetries; }
};

struct GameSummary {
    std::int32_t gameId = 0;
    std::size_t learners = 0; // distinct learners with a play in the filter
    std::size_t attempts = 0; // learners' plays (guests are never scored, so they count apart)
    std::size_t passed = 0;
    std::size_t guestPlays = 0;
    double medianScore = 0;                  // percentage, over the learners' plays
    double medianDuration = 0;               // seconds, over the learners' plays
    std::array<std::size_t, 10> scoreBins{}; // 0-9, 10-19, ..., 90-100 %
    std::vector<QuestionSummary> questions;

    double passRate() const {
        return attempts ? static_cast<double>(passed) / static_cast<double>(attempts) : 0;
    }
};

// One summary per game id, in id order, over the rows given (already filtered).
std::vector<GameSummary> summarize(const std::vector<ResultRow>& rows, std::int32_t passPercentage);
double median(std::vector<double> values);

} // namespace server
