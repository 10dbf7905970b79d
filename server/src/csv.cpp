/*
 * Writes attempt rows as CSV text, with a header line and then one line for each row, ended by
 * CRLF. The header has question columns for the row with the most questions, and shorter rows are
 * padded with empty cells so that the columns line up.
 */
#include "server/csv.h"

#include "server/http_server.h"

#include <algorithm>

namespace server {

std::string csvField(std::string_view text) {
    std::string value;
    // A spreadsheet would run such a cell as a formula; the leading apostrophe makes it text, so
    // =1+1 becomes '=1+1.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        value = "'";
    value += text;
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string resultsCsv(const std::vector<ResultRow>& rows) {
    std::size_t questions = 0;
    for (const auto& row : rows) questions = std::max(questions, row.record.results.size());
    std::string out = "file,kind,user,game,date_time,duration_s,percentage,platform,points_earned,points_"
                      "available,reset_at";
    for (std::size_t q = 1; q <= questions; ++q)
        out += ",q" + std::to_string(q) + "_earned,q" + std::to_string(q) + "_available";
    out += "\r\n";
    for (const auto& row : rows) {
        const auto& r = row.record;
        // Numbers are written as they are; every text goes through csvField.
        out += csvField(row.fileName) + ',' + (row.guest() ? "guest" : "learner") + ',' +
               csvField(r.username) + ',' + std::to_string(r.gameID) + ',' + csvField(r.dateTime) + ',' +
               std::to_string(r.duration) + ',' + std::to_string(r.percentage) + ',' + csvField(r.platform) +
               ',' + std::to_string(r.pointsEarned()) + ',' + std::to_string(r.pointsAvailable()) + ',' +
               (row.resetMs ? isoUtc(*row.resetMs) : std::string());
        // With three question columns and the results right, wrong, this adds ",1,1,0,1,,".
        for (std::size_t q = 0; q < questions; ++q)
            out += q < r.results.size() ? (r.results[q] ? ",1,1" : ",0,1") : ",,";
        out += "\r\n";
    }
    return out;
}

} // namespace server
