#include "server/passwords.h"

#include <cstring>
#include <sodium.h>

namespace server {
namespace {
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

std::optional<std::string> hashPassword(std::string_view password) {
    if (!ready()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    return ready() && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool isPasswordHash(std::string_view text) {
    // libsodium decodes the whole string (version, limits, salt and hash in base64) to tell whether it
    // would need a new hash; -1 means it is no argon2id hash string at all.
    if (!ready() || text.size() >= crypto_pwhash_STRBYTES || text.substr(0, 10) != "$argon2id$") return false;
    const std::string copy(text);
    return crypto_pwhash_argon2id_str_needs_rehash(copy.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

} // namespace server
