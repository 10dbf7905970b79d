/*
 * Keeps a 32-byte hash of the access key and compares it with the hash of what a client presents,
 * in constant time.
 */
#include "server/access_key.h"

#include <sodium.h>
#include <stdexcept>

namespace server {
namespace {
void digest(std::string_view text, unsigned char* out) {
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
}
} // namespace

AccessKey AccessKey::fromSecret(std::string& secret) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    AccessKey key;
    digest(secret, key.m_digest.data());
    // Wiped before clear(), which alone would leave the characters in the caller's buffer.
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
    return key;
}

bool AccessKey::matches(std::string_view presented) const {
    std::array<unsigned char, 32> other{};
    digest(presented, other.data());
    return sodium_memcmp(other.data(), m_digest.data(), other.size()) == 0;
}

} // namespace server
