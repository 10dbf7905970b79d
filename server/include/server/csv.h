// CSV export of results files (RFC 4180: CRLF line ends, fields quoted where needed, UTF-8).
#pragma once

#include "server/names.h"
#include "server/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

std::string csvField(std::string_view text);

struct ResultRow {
    std::string fileName;
    ResultsName name;
    SaveRecord record;
};

// Header row and one row per record.
std::string resultsCsv(const std::vector<ResultRow>& rows);

} // namespace server
