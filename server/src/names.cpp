/*
 * Checks, builds and takes apart file and user names, and escapes text for display. The results
 * name builders and parseResultsFileName share one layout, "<prefix>_<who>_Game_<id>_.es3" with
 * "_Guest_" in place of "_Game_" for guests, so a change to one needs the same change in the
 * other. classifyFileName relies on that parser first and then on fixed endings. The builders join
 * their parts as given and don't run the isAllowed checks. No function keeps state between calls.
 */
#include "server/names.h"

#include <cctype>
#include <charconv>

namespace server {
namespace {

// Plain ASCII ranges keep the answer independent of the locale, which isalnum would not. Neither
// '/' nor '\' is in the set, so an accepted name can't hold a directory separator.
bool allowedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '@';
}

// The result is false in every case, so a check can refuse and give its reason in one return
// statement. A null `why` drops the reason.
bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

constexpr std::string_view resultsSuffix = "_.es3";

} // namespace

bool isAllowedFileName(std::string_view name, std::string* why) {
    if (name.empty()) return refuse(why, "empty file name");
    if (name.size() > maxFileNameLength) return refuse(why, "file name too long");
    for (char c : name)
        if (!allowedChar(c)) return refuse(why, "file name has a character outside [A-Za-z0-9._@-]");
    if (name.front() == '.') return refuse(why, "file name starts with '.'");
    if (name.find("..") != std::string_view::npos) return refuse(why, "file name contains '..'");
    return true;
}

bool isAllowedUserName(std::string_view name, std::string* why) {
    if (name.empty()) return refuse(why, "empty user name");
    if (name.size() > 64) return refuse(why, "user name longer than 64 characters");
    for (char c : name)
        if (!allowedChar(c)) return refuse(why, "user name has a character outside [A-Za-z0-9._@-]");
    if (name.front() == '.') return refuse(why, "user name starts with '.'");
    if (name.find("..") != std::string_view::npos) return refuse(why, "user name contains '..'");
    if (name.find("_Game_") != std::string_view::npos || name.find("_Guest_") != std::string_view::npos)
        return refuse(why, "user name contains _Game_ or _Guest_");
    return true;
}

std::string userFileName(std::string_view prefix) { return std::string(prefix) + "UserLogin.es3"; }
std::string gamesFileName(std::string_view prefix) { return std::string(prefix) + "Games.es3"; }

// Prefix "ab", user "joe" and game 12 give "ab_joe_Game_12_.es3".
std::string resultsFileName(std::string_view prefix, std::string_view user, std::int32_t gameId) {
    return std::string(prefix) + "_" + std::string(user) + "_Game_" + std::to_string(gameId) + "_.es3";
}

std::string guestResultsFileName(std::string_view prefix, std::string_view guestNumber, std::int32_t gameId) {
    return std::string(prefix) + "_" + std::string(guestNumber) + "_Guest_" + std::to_string(gameId) +
           "_.es3";
}

std::optional<ResultsName> parseResultsFileName(std::string_view name,
                                                std::optional<std::string_view> prefix) {
    if (!endsWith(name, resultsSuffix)) return std::nullopt;
    // For "ab_joe_Game_12_.es3" the body is "ab_joe_Game_12", 14 characters long, and the scan
    // from the end stops with digits at 12.
    std::string_view body = name.substr(0, name.size() - resultsSuffix.size());
    // The game number is the digits before the suffix; the marker before them tells learner from guest.
    std::size_t digits = body.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(body[digits - 1]))) --digits;
    // The first test refuses a name with no number. Nine digits at most keep the value within
    // int32 (999999999 is below 2147483647), so the from_chars result needs no check.
    if (digits == body.size() || body.size() - digits > 9) return std::nullopt;
    ResultsName out;
    auto numberText = body.substr(digits);
    std::from_chars(numberText.data(), numberText.data() + numberText.size(), out.gameId);
    body = body.substr(0, digits);
    std::string_view marker;
    if (endsWith(body, "_Game_")) {
        out.kind = FileKind::LearnerResults;
        marker = "_Game_";
    } else if (endsWith(body, "_Guest_")) {
        out.kind = FileKind::GuestResults;
        marker = "_Guest_";
    } else {
        return std::nullopt;
    }
    body = body.substr(0, body.size() - marker.size());
    // "<prefix>_<who>": user names may not contain '_Game_', but the prefix may hold '_', so with no
    // prefix given the split is at the first '_'.
    std::size_t split;
    if (prefix) {
        // The body must be longer than prefix and '_' together, so `who` is never empty. Given
        // prefix "a_b", "a_b_joe" yields "joe"; with no prefix given it would yield "a" and
        // "b_joe".
        if (body.size() <= prefix->size() + 1 || body.substr(0, prefix->size()) != *prefix ||
            body[prefix->size()] != '_')
            return std::nullopt;
        split = prefix->size();
    } else {
        split = body.find('_');
        // A '_' in first place is accepted and means an empty prefix; a '_' in last place leaves
        // no `who` and is refused.
        if (split == std::string_view::npos || split + 1 >= body.size()) return std::nullopt;
    }
    out.prefix = std::string(body.substr(0, split));
    out.who = std::string(body.substr(split + 1));
    // A guest is known by digits and '-' only, so "ab_joe_Guest_3_.es3" is refused although its
    // layout fits.
    if (out.kind == FileKind::GuestResults) {
        for (char c : out.who)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
    }
    return out;
}

FileKind classifyFileName(std::string_view name) {
    if (auto results = parseResultsFileName(name)) return results->kind;
    if (endsWith(name, "UserLogin.es3")) return FileKind::UserFile;
    if (endsWith(name, "Games.es3")) return FileKind::GamesFile;
    return FileKind::Other;
}

// Works byte by byte, so each byte of a non-ASCII character is escaped too. A backslash becomes
// \x5c, which keeps a literal "\x41" in the input distinct from an escape made here.
std::string printable(std::string_view text, std::size_t maxLength) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The limit counts output, not input, and is tested before each byte. An escape takes four
        // characters, so with maxLength 5 two newlines still give 8 characters; a third would give
        // "..." instead.
        if (out.size() >= maxLength) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Unlike printable, this keeps multi-byte UTF-8 text readable and sets no length limit.
// Backslashes are doubled so that they can't be mistaken for the escapes added here.
std::string terminalSafe(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escapeByte = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\\')
                out += "\\\\";
            else if (c < 0x20 || c == 0x7f)
                escapeByte(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence, or one byte escaped.
        const std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        bool valid = length > 0 && c < 0xf5 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        // Only the lead byte is used up, so the bytes after it are examined afresh and a good
        // character following a broken one survives.
        if (!valid) {
            escapeByte(c);
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (c == 0xc2 && second < 0xa0) { // C1 control characters U+0080 to U+009F
            out += "\\u00";
            out += hex[second >> 4];
            out += hex[second & 15];
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

} // namespace server
