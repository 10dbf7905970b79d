/*
 * Builds save-file names by joining strings and takes results-file names apart again.
 * resultsFileName goes through resultsSyncName and syncFileName, so a results file and its sync
 * name cannot drift apart, while the guest name is assembled on its own. Both parsers let
 * between() cut off the fixed head and tail and then apply their own check to what is left. The
 * builders check nothing, so a user name that isAllowedUserName refuses still gives a file name,
 * but resultsFileUser will not read it back.
 */
#include "results/saveNames.h"

#include <cctype>

std::string userFileName(std::string_view prefix) { return std::string(prefix) + "UserLogin.es3"; }

std::string gamesFileName(std::string_view prefix) { return std::string(prefix) + "Games.es3"; }

std::string resultsSyncName(std::string_view user, std::int32_t gameID) {
    return "_" + std::string(user) + "_Game_" + std::to_string(gameID) + "_";
}

std::string syncFileName(std::string_view prefix, std::string_view shortName) {
    return std::string(prefix) + std::string(shortName) + ".es3";
}

std::string resultsFileName(std::string_view prefix, std::string_view user, std::int32_t gameID) {
    return syncFileName(prefix, resultsSyncName(user, gameID));
}

std::string guestResultsFileName(std::string_view prefix, std::string_view guestNumber, std::int32_t gameID) {
    return std::string(prefix) + "_" + std::string(guestNumber) + "_Guest_" + std::to_string(gameID) +
           "_.es3";
}

namespace {
// The middle part of PREFIX + "_" + WHO + MARKER + gameID + "_.es3", if `file` has that form.
std::optional<std::string> between(std::string_view file, std::string_view prefix, std::string_view marker,
                                   std::int32_t gameID) {
    // For "demo_anna_Game_3_.es3" the head "demo_" has 5 characters and the tail "_Game_3_.es3"
    // has 12, which leaves 4 of the 21: "anna".
    const std::string head = std::string(prefix) + "_";
    const std::string tail = std::string(marker) + std::to_string(gameID) + "_.es3";
    // Refusing equality rules out an empty middle part. The test also keeps head and tail from
    // overlapping and the unsigned subtractions below from wrapping.
    if (file.size() <= head.size() + tail.size()) return std::nullopt;
    if (file.substr(0, head.size()) != head || file.substr(file.size() - tail.size()) != tail)
        return std::nullopt;
    return std::string(file.substr(head.size(), file.size() - head.size() - tail.size()));
}
} // namespace

std::optional<std::string> resultsFileUser(std::string_view file, std::string_view prefix,
                                           std::int32_t gameID) {
    auto user = between(file, prefix, "_Game_", gameID);
    // The middle part can hold a marker itself: for game 3, "demo_a_Game_2_Game_3_.es3" yields
    // "a_Game_2", which the name rule refuses.
    if (!user || !isAllowedUserName(*user)) return std::nullopt;
    return user;
}

std::optional<std::string> guestFileNumber(std::string_view file, std::string_view prefix,
                                           std::int32_t gameID) {
    auto number = between(file, prefix, "_Guest_", gameID);
    if (!number) return std::nullopt;
    // There is at least one character here, since between() never returns an empty string. The
    // cast matters because isdigit is undefined for negative char values.
    for (char c : *number)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return number;
}

bool isAllowedUserName(std::string_view name, std::string* why) {
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (name.empty()) return refuse("empty user name");
    if (name.size() > 64) return refuse("user name longer than 64 characters");
    for (char c : name) {
        // Spelled-out ranges keep the result independent of the locale, and path separators fall
        // outside them.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-' || c == '@';
        if (!allowed) return refuse("user name has a character outside [A-Za-z0-9._@-]");
    }
    if (name.front() == '.') return refuse("user name starts with '.'");
    if (name.find("..") != std::string_view::npos) return refuse("user name contains '..'");
    if (name.find("_Game_") != std::string_view::npos || name.find("_Guest_") != std::string_view::npos)
        return refuse("user name contains _Game_ or _Guest_");
    return true;
}
