/*
 * Makes, splits and compares random secrets with libsodium. generate draws an id and a secret and
 * returns them as one hex text beside the digest of the secret; parse cuts such a text apart again
 * and recomputes the digest, which matches then compares with the stored one. The raw secret bytes
 * are wiped once the values derived from them exist.
 */
#include "secrets.h"

#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace server::secrets {
namespace {

// sodium_init gives 0 on first use and 1 when it had run before, so only a negative result is a
// failure. The static makes it run once, also with several threads.
void ready() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium failed to initialise");
}

std::optional<std::vector<unsigned char>> fromHex(std::string_view text, std::size_t size) {
    if (text.size() != size * 2) return std::nullopt;
    // sodium_hex2bin would take upper-case digits as well; refusing them here leaves one spelling
    // for each value.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    std::vector<unsigned char> out(size);
    std::size_t written = 0;
    if (sodium_hex2bin(out.data(), size, text.data(), text.size(), nullptr, &written, nullptr) != 0 ||
        written != size)
        return std::nullopt;
    return out;
}

std::array<unsigned char, digestBytes> digestOf(const unsigned char* bytes, std::size_t size) {
    std::array<unsigned char, digestBytes> out{};
    crypto_generichash(out.data(), out.size(), bytes, size, nullptr, 0);
    return out;
}

} // namespace

std::string toHex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing NUL: 16 bytes need a buffer of 33, and pop_back leaves
    // the 32 digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::string randomHex(std::size_t count) {
    ready();
    std::vector<unsigned char> bytes(count);
    randombytes_buf(bytes.data(), bytes.size());
    auto out = toHex(bytes.data(), bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    return out;
}

Generated generate() {
    ready();
    std::array<unsigned char, idBytes> id{};
    std::array<unsigned char, secretBytes> secret{};
    randombytes_buf(id.data(), id.size());
    randombytes_buf(secret.data(), secret.size());
    auto digest = digestOf(secret.data(), secret.size());
    Generated out{toHex(id.data(), id.size()), toHex(digest.data(), digest.size()), {}};
    out.text = out.id + toHex(secret.data(), secret.size());
    sodium_memzero(secret.data(), secret.size());
    return out;
}

std::optional<Presented> parse(std::string_view text) {
    if (text.size() != textLength) return std::nullopt;
    const auto id = text.substr(0, 2 * idBytes);
    auto secret = fromHex(text.substr(2 * idBytes), secretBytes);
    if (!secret || !fromHex(id, idBytes)) return std::nullopt;
    Presented out{std::string(id), digestOf(secret->data(), secret->size()), {}};
    // The secret is the key and the label the message, so the tag differs from the plain digest
    // that is stored; the -1 leaves out the label's NUL.
    static constexpr unsigned char label[] = "form token";
    crypto_generichash(out.tag.data(), out.tag.size(), label, sizeof(label) - 1, secret->data(),
                       secret->size());
    sodium_memzero(secret->data(), secret->size());
    return out;
}

bool matches(const Presented& presented, const std::string& storedDigest) {
    // A stored text that is not 64 lower-case hex digits gives no match rather than an error.
    auto stored = fromHex(storedDigest, digestBytes);
    return stored && sodium_memcmp(stored->data(), presented.digest.data(), digestBytes) == 0;
}

bool equalTexts(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

} // namespace server::secrets
