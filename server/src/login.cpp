#include "server/login.h"

#include "server/http_server.h"
#include "server/names.h"
#include "server/passwords.h"
#include "server/records.h"

#include <algorithm>
#include <array>
#include <semaphore>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace server {
namespace {

using nlohmann::json;

constexpr std::size_t tokenIdBytes = 16, tokenSecretBytes = 32, digestBytes = 32;
constexpr std::size_t tokenLength = 2 * (tokenIdBytes + tokenSecretBytes);

std::string toHex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

// Lower-case hex of exactly `size` bytes, or nothing.
std::optional<std::vector<unsigned char>> fromHex(std::string_view text, std::size_t size) {
    if (text.size() != size * 2) return std::nullopt;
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

RouteReply answer(int status, json body) {
    RouteReply r{status, std::move(body), {}};
    // Login answers carry tokens or say who has played: never kept by caches on the way.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

const json refusedBody{{"outcome", "refused"}, {"error", "no such user name or wrong password"}};

} // namespace

// --- throttle ---

std::int64_t LoginThrottle::waitFor(Failures& table, const std::string& key, std::int64_t nowMs) {
    auto it = table.find(key);
    if (it == table.end()) return 0;
    auto& times = it->second;
    while (!times.empty() && times.front() <= nowMs - windowMs) times.pop_front();
    if (times.empty()) {
        table.erase(it);
        return 0;
    }
    return times.size() >= maxFailures ? times.front() + windowMs - nowMs : 0;
}

void LoginThrottle::record(Failures& table, const std::string& key, std::int64_t nowMs) {
    auto& times = table[key];
    times.push_back(nowMs);
    // Checks that were already running when the limit was reached may add a few more; the newest count.
    while (times.size() > maxFailures) times.pop_front();
}

std::int64_t LoginThrottle::waitMs(const std::string& user, const std::string& address, std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    return std::max(waitFor(m_users, user, nowMs), waitFor(m_addresses, address, nowMs));
}

void LoginThrottle::recordFailure(const std::string& user, const std::string& address, std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    record(m_users, user, nowMs);
    record(m_addresses, address, nowMs);
    sweep(nowMs);
}

void LoginThrottle::sweep(std::int64_t nowMs) {
    if (m_users.size() + m_addresses.size() <= m_sweepAt) return;
    for (auto* table : {&m_users, &m_addresses})
        std::erase_if(*table, [&](const auto& entry) { return entry.second.back() <= nowMs - windowMs; });
    m_sweepAt = std::max<std::size_t>(1024, 2 * (m_users.size() + m_addresses.size()));
}

// --- login ---

struct LoginService::Gate {
    explicit Gate(std::size_t n) : slots(static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(n, 1, 64))) {}
    std::counting_semaphore<64> slots;
};

LoginService::LoginService(Store& store, LoginSettings settings, Clock clock, PasswordCheck check)
    : m_store(store), m_settings(std::move(settings)), m_clock(std::move(clock)), m_check(std::move(check)),
      m_gate(std::make_unique<Gate>(m_settings.parallelChecks)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    if (!m_clock) m_clock = nowMs;
    if (!m_check)
        m_check = [](const std::string& hash, std::string_view password) {
            return verifyPassword(hash, password);
        };
}

LoginService::~LoginService() = default;

bool LoginService::checkPassword(const std::optional<std::string>& hash, std::string_view password) {
    m_gate->slots.acquire();
    struct Release {
        Gate& gate;
        ~Release() { gate.slots.release(); }
    } release{*m_gate};
    if (hash) return m_check(*hash, password);
    // An unknown user name costs a check against a decoy hash made with the same limits, so that
    // the time of the answer does not tell it from a wrong password.
    std::call_once(m_decoyOnce, [this] {
        std::array<unsigned char, 16> noise{};
        randombytes_buf(noise.data(), noise.size());
        m_decoyHash = hashPassword(toHex(noise.data(), noise.size()));
    });
    if (m_decoyHash) m_check(*m_decoyHash, password);
    return false;
}

std::string LoginService::issueToken(const std::string& user, const std::string& resultsFile,
                                     std::int64_t expiresMs) {
    std::array<unsigned char, tokenIdBytes> id{};
    std::array<unsigned char, tokenSecretBytes> secret{};
    randombytes_buf(id.data(), id.size());
    randombytes_buf(secret.data(), secret.size());
    auto digest = digestOf(secret.data(), secret.size());
    TokenRecord record{toHex(id.data(), id.size()), toHex(digest.data(), digest.size()), user, resultsFile,
                       expiresMs};
    m_store.putToken(record, m_clock());
    std::string token = record.id + toHex(secret.data(), secret.size());
    sodium_memzero(secret.data(), secret.size());
    return token;
}

RouteReply LoginService::login(std::string_view body, const std::string& address) {
    const json doc = json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("username") || !doc["username"].is_string() ||
        !doc.contains("password") || !doc["password"].is_string())
        return answer(
            400, json{{"error", "the body must be a JSON object with the strings username and password"}});
    const std::string user = doc["username"].get<std::string>();
    std::string why;
    if (!isAllowedUserName(user, &why)) {
        spdlog::warn("login from {} refused: user name '{}': {} (400)", address, printable(user), why);
        return answer(400, json{{"error", "user name not allowed: " + why}});
    }
    if (!m_settings.gameId) {
        spdlog::error("login of {} from {}: [project] game_id is not set (503)", user, address);
        return answer(503, json{{"error", "login is not configured on this server"}});
    }
    const std::string resultsFile = resultsFileName(m_settings.prefix, user, *m_settings.gameId);
    if (m_store.stat(resultsFile)) {
        spdlog::info("login of {} from {}: already played, {} exists (409)", user, address, resultsFile);
        return answer(409, json{{"outcome", "played"},
                                {"error", "the results of this user are already on the server"},
                                {"resultsFile", resultsFile}});
    }
    if (auto wait = m_throttle.waitMs(user, address, m_clock()); wait > 0) {
        const auto seconds = (wait + 999) / 1000;
        spdlog::warn("login of {} from {} refused unchecked: {} failed logins within {} s (429)", user,
                     address, LoginThrottle::maxFailures, LoginThrottle::windowMs / 1000);
        auto reply = answer(429, json{{"outcome", "throttled"},
                                      {"error", "too many failed logins; try again later"},
                                      {"retryAfterSeconds", seconds}});
        reply.headers.emplace_back("Retry-After", std::to_string(seconds));
        return reply;
    }

    std::optional<std::string> hash;
    const auto userFile = userFileName(m_settings.prefix);
    if (auto file = m_store.get(userFile)) {
        auto users = parseUserFile(file->content);
        if (!users) {
            spdlog::error("login of {} from {}: {} is unreadable: {} (503)", user, address, userFile,
                          users.error());
            return answer(503, json{{"error", "the user file on the server is unreadable"}});
        }
        if (auto it = users->find(user); it != users->end()) hash = it->second.password;
    }
    if (!checkPassword(hash, doc["password"].get<std::string>())) {
        m_throttle.recordFailure(user, address, m_clock());
        spdlog::warn("login of {} from {} refused: no such user name or wrong password (403)", user, address);
        return answer(403, refusedBody);
    }

    const auto now = m_clock();
    const auto lifetimeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.tokenLifetime).count();
    const auto expiresMs = now + lifetimeMs;
    const std::string token = issueToken(user, resultsFile, expiresMs);
    spdlog::info("login of {} from {}: learner token issued until {}", user, address, isoUtc(expiresMs));
    return answer(200, json{{"outcome", "ok"},
                            {"username", user},
                            {"token", token},
                            {"expiresAt", isoUtc(expiresMs)},
                            {"expiresInSeconds", lifetimeMs / 1000},
                            {"resultsFile", resultsFile},
                            {"key", user},
                            {"gameID", *m_settings.gameId}});
}

std::optional<LearnerGrant> LoginService::grantFor(std::string_view token) {
    if (token.size() != tokenLength) return std::nullopt;
    const auto id = token.substr(0, 2 * tokenIdBytes);
    auto secret = fromHex(token.substr(2 * tokenIdBytes), tokenSecretBytes);
    if (!secret || !fromHex(id, tokenIdBytes)) return std::nullopt;
    const auto presented = digestOf(secret->data(), secret->size());
    sodium_memzero(secret->data(), secret->size());
    auto record = m_store.getToken(id);
    if (!record) return std::nullopt;
    auto stored = fromHex(record->digest, digestBytes);
    if (!stored || sodium_memcmp(stored->data(), presented.data(), digestBytes) != 0) return std::nullopt;
    if (record->expiresMs <= m_clock()) return std::nullopt;
    return LearnerGrant{record->user, record->resultsFile, record->expiresMs};
}

} // namespace server
