// Bearer secrets in two halves, as learner tokens and dashboard sign-ins use them: 16 random bytes
// that find the stored row and 32 random bytes of secret, sent as 96 lower-case hex digits. The
// store keeps only the BLAKE2b-256 digest of the secret half, compared in constant time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace server::secrets {

inline constexpr std::size_t idBytes = 16, secretBytes = 32, digestBytes = 32;
inline constexpr std::size_t textLength = 2 * (idBytes + secretBytes);

struct Generated {
    std::string id;     // public half, hex: the row's key
    std::string digest; // hex digest of the secret half: what the store keeps
    std::string text;   // id and secret: what the holder presents
};

struct Presented {
    std::string id;
    std::array<unsigned char, digestBytes> digest{};
    std::array<unsigned char, digestBytes> tag{}; // keyed digest of the secret, for per-secret tokens
};

Generated generate();
// nullopt when `text` is not 96 lower-case hex digits.
std::optional<Presented> parse(std::string_view text);
// The presented secret's digest against a stored hex digest, in constant time.
bool matches(const Presented& presented, const std::string& storedDigest);
// `count` random bytes as lower-case hex.
std::string randomHex(std::size_t count);
std::string toHex(const unsigned char* bytes, std::size_t size);
// Constant-time comparison of two texts (different lengths never match).
bool equalTexts(std::string_view a, std::string_view b);

} // namespace server::secrets
