// Password hashes for the user file: argon2id strings that the game checks with crypto_pwhash_str_verify.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// nullopt only when the machine cannot spare the memory the hash needs.
std::optional<std::string> hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);
// A complete argon2id hash string (any limits); a prefix followed by anything else is not one.
bool isPasswordHash(std::string_view text);

} // namespace server
