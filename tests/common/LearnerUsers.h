#pragma once
// Learners for tests that run the results server: argon2id hashes made with libsodium's smallest
// limits (verified like any other, in microseconds) and the user file of project "demo" written
// straight into a store. For tests that link the server library and libsodium.
#include "server/records.h"
#include "server/store.h"

#include <map>
#include <sodium.h>
#include <stdexcept>
#include <string>

namespace testing_support {

inline std::string quickHash(const std::string& password) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("cannot hash a password");
    return out;
}

// Writes the user file of project "demo" with these users and passwords.
inline void writeUsers(server::Store& store, const std::map<std::string, std::string>& passwords) {
    server::UserFile users;
    for (const auto& [name, password] : passwords) users[name] = {name, quickHash(password)};
    store.write("demoUserLogin.es3", server::encodeUserFile(users), server::WriteCondition::always(), 1);
}

} // namespace testing_support
