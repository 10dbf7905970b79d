// CSV export of results (RFC 4180: CRLF line ends, fields quoted where needed, UTF-8).
#pragma once

#include "server/attempts.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

// A text field: quoted where needed, and neutralised against formula injection: a field starting
// with '=', '+', '-', '@', a tab or a carriage return gets a leading apostrophe, so that a spreadsheet
// shows it as text instead of running it.
std::string csvField(std::string_view text);

// Header row and one row per record: the file, who, when and the score, then `reset_at` (the UTC
// time of the retake reset that archived the attempt, empty for a current one) and for each question
// n (as many as the longest record holds) `qN_earned` and `qN_available` (1 and 1 when right, 0 and 1
// when wrong, both empty when the record holds no question n).
std::string resultsCsv(const std::vector<ResultRow>& rows);

} // namespace server
