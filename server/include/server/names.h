// File names the results server accepts, and the names of the learner-facing files built from a project
// prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Longest file name the server stores; longer names are refused.
inline constexpr std::size_t maxFileNameLength = 200;

// Names are keys in the store, never filesystem paths; the allow-list still refuses anything that
// could read as a path or be mangled on the way (separators, dots that lead, control bytes, '%').
// On refusal `why` (if given) says what is wrong, for the log and the client.
bool isAllowedFileName(std::string_view name, std::string* why = nullptr);

// A user name becomes part of a results file name, so it obeys the same characters, a shorter length
// and may not contain the results-name markers.
bool isAllowedUserName(std::string_view name, std::string* why = nullptr);

std::string userFileName(std::string_view prefix);
std::string gamesFileName(std::string_view prefix);
std::string resultsFileName(std::string_view prefix, std::string_view user, std::int32_t gameId);
std::string guestResultsFileName(std::string_view prefix, std::string_view guestNumber, std::int32_t gameId);

enum class FileKind { UserFile, GamesFile, LearnerResults, GuestResults, Other };

struct ResultsName {
    FileKind kind = FileKind::Other; // LearnerResults or GuestResults
    std::string prefix;
    std::string who; // user name, or the guest's number as text
    std::int32_t gameId = 0;
};

// Works without knowing the project prefix: the user and games files end in fixed suffixes and a
// results name is "<prefix>_<who>_Game_<id>_.es3" (or "_Guest_").
FileKind classifyFileName(std::string_view name);

// Splits a results file name; with a prefix given, names of other projects give nullopt.
std::optional<ResultsName> parseResultsFileName(std::string_view name,
                                                std::optional<std::string_view> prefix = std::nullopt);

// The bytes of `text` with control and non-ASCII bytes shown as \xNN, for log lines about hostile input.
std::string printable(std::string_view text, std::size_t maxLength = 120);

// `text` for a terminal: letters of any script stay as they are; control characters (C0, DEL and C1),
// bytes that are not UTF-8 and the backslash are shown as \xNN, \u0080 to \u009f and \\, so that stored
// text cannot move the cursor, retitle the window or fake a line.
std::string terminalSafe(std::string_view text);

} // namespace server
