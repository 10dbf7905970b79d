/*
 * Turns a user name and password into a time-limited learner token, and later turns such a token
 * back into the user and results file it was issued for. A login must pass the body, user name,
 * configuration, existing results and throttle checks before the user file is read and a password
 * hash is computed. Failed passwords go into two histories, by user and by address, which the
 * throttle consults at the next attempt. The store keeps a token's id and digest, while its full
 * text goes out in the login answer.
 */
#include "server/login.h"

#include "secrets.h"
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
    // The caller must hold m_mutex. Failures are appended as they happen, so expired ones are
    // dropped from the front.
    auto it = table.find(key);
    if (it == table.end()) return 0;
    auto& times = it->second;
    while (!times.empty() && times.front() <= nowMs - windowMs) times.pop_front();
    // Erasing the emptied entry keeps idle keys from piling up and means that front() below has an
    // element.
    if (times.empty()) {
        table.erase(it);
        return 0;
    }
    // A full history waits until its oldest failure leaves the window: if that was 10 s ago, the
    // wait is windowMs - 10000. It is at least 1 ms here, because older entries are already gone.
    return times.size() >= maxFailures ? times.front() + windowMs - nowMs : 0;
}

void LoginThrottle::record(Failures& table, const std::string& key, std::int64_t nowMs) {
    auto& times = table[key];
    times.push_back(nowMs);
    // Checks that were already running when the limit was reached may add a few more; the newest count.
    while (times.size() > maxFailures) times.pop_front();
}

// The longer wait wins, so one name tried from many addresses and one address trying many names
// are both slowed.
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

// Drops keys that no later attempt has pruned. The threshold moves to twice what remains, so full
// scans stay rare: 1100 remaining keys put the next sweep above 2200, while 100 put it above 1024.
void LoginThrottle::sweep(std::int64_t nowMs) {
    if (m_users.size() + m_addresses.size() <= m_sweepAt) return;
    for (auto* table : {&m_users, &m_addresses})
        std::erase_if(*table, [&](const auto& entry) { return entry.second.back() <= nowMs - windowMs; });
    m_sweepAt = std::max<std::size_t>(1024, 2 * (m_users.size() + m_addresses.size()));
}

// --- login ---

struct LoginService::Gate {
    // A count of 0 becomes 1, since with no slots every check would block forever; 200 becomes 64,
    // the most this semaphore type can hold.
    explicit Gate(std::size_t n) : slots(static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(n, 1, 64))) {}
    std::counting_semaphore<64> slots;
};

// The gate reads m_settings, not the moved-from parameter, so m_settings must be declared before
// m_gate in the class.
LoginService::LoginService(Store& store, LoginSettings settings, Clock clock, PasswordCheck check)
    : m_store(store), m_settings(std::move(settings)), m_clock(std::move(clock)), m_check(std::move(check)),
      m_gate(std::make_unique<Gate>(m_settings.parallelChecks)) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    if (!m_clock) m_clock = nowMs;
    if (!m_check)
        m_check = [](const std::string& hash, std::string_view password) {
            return verifyPassword(hash, password);
        };
}

// Defined here because unique_ptr needs the complete Gate type to delete it.
LoginService::~LoginService() = default;

bool LoginService::checkPassword(const std::optional<std::string>& hash, std::string_view password) {
    // Blocks until a slot is free, which bounds how many password hashes run at once.
    m_gate->slots.acquire();
    // Gives the slot back on every way out, including an exception from the check or from hashing
    // the decoy.
    struct Release {
        Gate& gate;
        ~Release() { gate.slots.release(); }
    } release{*m_gate};
    if (hash) return m_check(*hash, password);
    // An unknown user name costs a check against a decoy hash made with the same limits, so that
    // the time of the answer does not tell it from a wrong password.
    std::call_once(m_decoyOnce, [this] { m_decoyHash = hashPassword(secrets::randomHex(16)); });
    // The result is ignored: even a match with the decoy must not let an unknown name in.
    if (m_decoyHash) m_check(*m_decoyHash, password);
    return false;
}

std::string LoginService::issueToken(const std::string& user, const std::string& resultsFile,
                                     std::int64_t expiresMs) {
    auto fresh = secrets::generate();
    // Stored before the text is returned, so a token the client receives can already be found by
    // grantFor.
    m_store.putToken(TokenRecord{fresh.id, fresh.digest, user, resultsFile, expiresMs}, m_clock());
    return fresh.text;
}

RouteReply LoginService::login(std::string_view body, const std::string& address) {
    const json doc = json::parse(body.begin(), body.end(), nullptr, false);
    // The order matters: doc is const, and operator[] on a const object with a missing key is
    // undefined, so contains comes first.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("username") || !doc["username"].is_string() ||
        !doc.contains("password") || !doc["password"].is_string())
        return answer(
            400, json{{"error", "the body must be a JSON object with the strings username and password"}});
    const std::string user = doc["username"].get<std::string>();
    std::string why;
    // Must come before the name is used to build a file name or is logged without printable.
    if (!isAllowedUserName(user, &why)) {
        spdlog::warn("login from {} refused: user name '{}': {} (400)", address, printable(user), why);
        return answer(400, json{{"error", "user name not allowed: " + why}});
    }
    if (!m_settings.gameId) {
        spdlog::error("login of {} from {}: [project] game_id is not set (503)", user, address);
        return answer(503, json{{"error", "login is not configured on this server"}});
    }
    const std::string resultsFile = resultsFileName(m_settings.prefix, user, *m_settings.gameId);
    // Once a results file exists, no new token is issued for that user, whatever the password.
    if (m_store.stat(resultsFile)) {
        spdlog::info("login of {} from {}: already played, {} exists (409)", user, address, resultsFile);
        return answer(409, json{{"outcome", "played"},
                                {"error", "the results of this user are already on the server"},
                                {"resultsFile", resultsFile}});
    }
    if (auto wait = m_throttle.waitMs(user, address, m_clock()); wait > 0) {
        // Rounds up, so 1 ms gives 1 s and 1001 ms gives 2 s; rounding down could invite a retry
        // while the wait still runs.
        const auto seconds = (wait + 999) / 1000;
        spdlog::warn("login of {} from {} refused unchecked: {} failed logins within {} s (429)", user,
                     address, LoginThrottle::maxFailures, LoginThrottle::windowMs / 1000);
        auto reply = answer(429, json{{"outcome", "throttled"},
                                      {"error", "too many failed logins; try again later"},
                                      {"retryAfterSeconds", seconds}});
        reply.headers.emplace_back("Retry-After", std::to_string(seconds));
        return reply;
    }

    // Stays empty when there is no user file or the name is not in it; checkPassword then takes
    // the decoy path.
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
        // The clock is read again because the check may have waited for a slot. Only a failed
        // check is recorded, and a success leaves earlier failures to age out.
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
    auto presented = secrets::parse(token);
    if (!presented) return std::nullopt;
    auto record = m_store.getToken(presented->id);
    // The id only finds the record; the presented secret must also match the stored digest.
    if (!record || !secrets::matches(*presented, record->digest)) return std::nullopt;
    // The expiry moment itself is already too late: with expiresMs 5000, a token works at 4999 and
    // not at 5000.
    if (record->expiresMs <= m_clock()) return std::nullopt;
    return LearnerGrant{record->user, record->resultsFile, record->expiresMs};
}

} // namespace server
