#pragma once
// The names of the save files and the rule for user names, shared with the results server
// (server/README.md). With the prefix "demo", user "anna", game 3 and guest number 4711:
//
// | file               | name                     | key      |
// |--------------------|--------------------------|----------|
// | user file          | demoUserLogin.es3        | user     |
// | games file         | demoGames.es3            | -        |
// | results file       | demo_anna_Game_3_.es3    | "anna"   |
// | guest results file | demo_4711_Guest_3_.es3   | "guest"  |
//
// A sync works on prefix + short name + ".es3"; the short names are "UserLogin", "Games" and
// "_anna_Game_3_" (resultsSyncName).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string userFileName(std::string_view prefix);
std::string gamesFileName(std::string_view prefix);
std::string resultsFileName(std::string_view prefix, std::string_view user, std::int32_t gameID);
std::string guestResultsFileName(std::string_view prefix, std::string_view guestNumber, std::int32_t gameID);
// "_" + user + "_Game_" + gameID + "_"
std::string resultsSyncName(std::string_view user, std::int32_t gameID);
// The file a sync name stands for: prefix + short name + ".es3".
std::string syncFileName(std::string_view prefix, std::string_view shortName);

// The user of a results file of this prefix and game; none for any other name.
std::optional<std::string> resultsFileUser(std::string_view file, std::string_view prefix,
                                           std::int32_t gameID);
// The guest number of a guest results file of this prefix and game; none for any other name.
std::optional<std::string> guestFileNumber(std::string_view file, std::string_view prefix,
                                           std::int32_t gameID);

// The results server's rule for user names: 1 to 64 characters from A-Z a-z 0-9 . _ - @, not
// starting with "." and without "..", "_Game_" or "_Guest_" (so that the name makes a results
// file name and nothing else). `why` says what is wrong.
bool isAllowedUserName(std::string_view name, std::string* why = nullptr);
