/*
 * Turns stored results files into rows, one for each record in a file, and filters and sums them
 * up by game. loadAttempts() gathers the rows through rowsOf(); summarize() works on the rows it
 * is given and needs no store. Resetting an attempt goes straight to the store by file name.
 */
#include "server/attempts.h"

#include <algorithm>
#include <set>

namespace server {

// A file that does not parse fails as a whole with the parser's error. The last two fields stay
// empty here; loadAttempts() fills in the reset.
tl::expected<std::vector<ResultRow>, std::string> rowsOf(const StoredFile& file, const ResultsName& name) {
    auto records = parseSaveFile(file.content);
    if (!records) return tl::unexpected(records.error());
    std::vector<ResultRow> out;
    for (auto& [key, record] : *records)
        out.push_back(ResultRow{
            file.info.name, name, std::move(record), file.info.version, file.info.modifiedMs, {}, {}});
    return out;
}

AttemptSet loadAttempts(Store& store, std::string_view prefix, bool withArchived) {
    AttemptSet set;
    const std::string start = std::string(prefix) + "_";
    auto add = [&](const StoredFile& file, std::optional<std::int64_t> resetMs, const std::string& resetBy) {
        auto name = parseResultsFileName(file.info.name, prefix);
        // The prefix search goes by text alone, so a name that is no results file is passed over.
        // An unreadable file is listed by name and the others still load.
        if (!name) return;
        auto rows = rowsOf(file, *name);
        if (!rows) {
            set.unreadable.push_back(file.info.name);
            return;
        }
        for (auto& row : *rows) {
            row.resetMs = resetMs;
            row.resetBy = resetBy;
            set.rows.push_back(std::move(row));
        }
    };
    for (const auto& file : store.contents(start)) add(file, std::nullopt, {});
    if (withArchived)
        for (const auto& a : store.archived(start)) add(a.file, a.removedMs, a.removedBy);
    return set;
}

bool resetAttempt(Store& store, std::string_view prefix, const std::string& user, std::int32_t game,
                  const std::string& actor, std::int64_t nowMs) {
    const auto name = resultsFileName(prefix, user, game);
    AuditEntry entry{0,       nowMs, actor,
                     "reset", name,  user + " may play game " + std::to_string(game) + " again"};
    return store.resetResults(name, entry);
}

// The length test comes first because the indexing below relies on it. The fixed width lets
// AttemptFilter::matches() compare dates as text.
bool isDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    const int month = (t[5] - '0') * 10 + (t[6] - '0'), day = (t[8] - '0') * 10 + (t[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool AttemptFilter::matches(const ResultRow& row) const {
    const auto date = row.localDate();
    // Both bounds are inclusive.
    if (from && date < *from) return false;
    if (to && date > *to) return false;
    if (game && row.record.gameID != *game) return false;
    if (learner && (row.guest() || row.name.who != *learner)) return false;
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    // 1, 3, 10 gives 3; 1, 3, 4, 10 gives (3 + 4) / 2 = 3.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<GameSummary> summarize(const std::vector<ResultRow>& rows, std::int32_t passPercentage) {
    // Points into `rows`, which must stay unchanged while this runs.
    std::map<std::int32_t, std::vector<const ResultRow*>> byGame;
    std::map<std::int32_t, std::size_t> guests;
    for (const auto& row : rows) {
        if (row.guest())
            ++guests[row.record.gameID];
        else
            byGame[row.record.gameID].push_back(&row);
    }
    // A game played only by guests gets an empty entry, so it still appears, with 0 attempts;
    // existing entries are left alone.
    for (const auto& [game, n] : guests) byGame.try_emplace(game);

    std::vector<GameSummary> out;
    for (const auto& [game, plays] : byGame) {
        GameSummary g;
        g.gameId = game;
        g.attempts = plays.size();
        g.guestPlays = guests.count(game) ? guests.at(game) : 0;
        std::set<std::string> learners;
        std::vector<double> scores, durations;
        std::size_t questions = 0;
        for (const auto* p : plays) {
            const auto& r = p->record;
            learners.insert(p->name.who);
            if (p->passed(passPercentage)) ++g.passed;
            scores.push_back(r.percentage);
            durations.push_back(r.duration);
            // Ten bins: 87 goes to bin 8, and 100 / 10 = 10 is held to 9, so the last bin covers
            // 90 to 100.
            ++g.scoreBins[static_cast<std::size_t>(std::min(std::clamp(r.percentage, 0, 100) / 10, 9))];
            questions = std::max(questions, r.results.size());
        }
        g.learners = learners.size();
        g.medianScore = median(scores);
        g.medianDuration = median(durations);
        for (std::size_t i = 0; i < questions; ++i) {
            QuestionSummary q;
            q.index = i;
            q.plays = plays.size();
            for (const auto* p : plays) {
                const auto& r = p->record;
                // Shorter records count as never, so rightFirst, afterRetries and never add up to
                // plays.
                if (i >= r.results.size()) {
                    ++q.never;
                    continue;
                }
                ++(r.results[i] ? q.rightFirst : q.afterRetries);
                std::set<std::int32_t> chosen;
                bool first = true;
                // Relies on `answers` reaching as far as `results`. Answers 2, 0, 3, 2 add one to
                // firstChoice[2] and one each to chosenBy[2] and chosenBy[3]; the set keeps a
                // repeated choice from counting twice.
                for (auto c : r.answers[i]) {
                    if (c == 0) continue;
                    if (first) ++q.firstChoice[c];
                    first = false;
                    chosen.insert(c);
                }
                for (auto c : chosen) ++q.chosenBy[c];
            }
            g.questions.push_back(std::move(q));
        }
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace server
