#include "server/csv.h"

namespace server {

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string resultsCsv(const std::vector<ResultRow>& rows) {
    std::string out =
        "file,kind,user,game,date_time,duration_s,percentage,platform,points_earned,points_available\r\n";
    for (const auto& row : rows) {
        const auto& r = row.record;
        const char* kind = row.name.kind == FileKind::GuestResults ? "guest" : "learner";
        for (const std::string& field :
             {row.fileName, std::string(kind), r.username, std::to_string(r.gameID), r.dateTime,
              std::to_string(r.duration), std::to_string(r.percentage), r.platform,
              std::to_string(r.pointsEarned()), std::to_string(r.pointsAvailable())}) {
            out += csvField(field);
            out += ',';
        }
        out.back() = '\r';
        out += '\n';
    }
    return out;
}

} // namespace server
