// The file encoding shared with the game's save-file store: a JSON object from key to record.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace server {

// One play of the level; field names are those the game writes.
struct SaveRecord {
    std::string username;
    std::string dateTime; // ISO 8601 local time with its UTC offset, e.g. 2024-05-03T14:07:09+02:00
    std::int32_t gameID = 0;
    std::int32_t duration = 0; // seconds
    std::vector<std::vector<std::int32_t>> answers;
    std::vector<bool> results;
    std::int32_t percentage = 0;
    std::string platform;

    int pointsEarned() const;
    int pointsAvailable() const { return static_cast<int>(results.size()); }
};

// One entry of the user file; `password` holds an argon2id hash string, never the password.
struct UserLoginRecord {
    std::string username;
    std::string password;
};

// A whole file: key to record, in key order.
using SaveFile = std::map<std::string, SaveRecord>;
using UserFile = std::map<std::string, UserLoginRecord>;

// Errors name the key and field, e.g. "anna.answers[2][0]: expected an integer".
tl::expected<SaveRecord, std::string> parseSaveRecord(const nlohmann::json& value, std::string_view where);
tl::expected<UserLoginRecord, std::string> parseUserLoginRecord(const nlohmann::json& value,
                                                                std::string_view where);
tl::expected<SaveFile, std::string> parseSaveFile(std::string_view content);
tl::expected<UserFile, std::string> parseUserFile(std::string_view content);

nlohmann::json toJson(const SaveRecord& record);
nlohmann::json toJson(const UserLoginRecord& record);
std::string encodeUserFile(const UserFile& file);
std::string encodeSaveFile(const SaveFile& file);

// What an upload must satisfy for its name: user and results files must hold well-formed records,
// any other file must be a JSON object. A results file's records must also agree with its name: the
// key and `username` are the learner's name (a guest's key is "guest" and `username` its number) and
// `gameID` is the name's game. Returns an error text, empty when the content is acceptable.
std::string checkFileContent(std::string_view name, std::string_view content);

} // namespace server
