// The login route's logic and the learner tokens it hands out, apart from the HTTP layer: each call takes
// the facts of one request and returns the answer to send. Shapes and codes are in server/README.md.
#pragma once

#include "server/settings.h"
#include "server/store.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

// An answer of a route: status, JSON body and extra headers.
struct RouteReply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    std::vector<std::pair<std::string, std::string>> headers;
};

// Failed password checks per user name and per client address over a sliding window. Only checks
// that ran and failed count; an attempt refused here is not checked and does not count.
class LoginThrottle {
public:
    // With this many failures inside the window for the user name or the address, the next attempt
    // (the 30th) is refused without a check until the oldest failure leaves the window.
    static constexpr std::size_t maxFailures = 29;
    static constexpr std::int64_t windowMs = 60'000;

    // 0 when an attempt may be checked now, otherwise the milliseconds until it may.
    std::int64_t waitMs(const std::string& user, const std::string& address, std::int64_t nowMs);
    void recordFailure(const std::string& user, const std::string& address, std::int64_t nowMs);

private:
    using Failures = std::unordered_map<std::string, std::deque<std::int64_t>>;
    static std::int64_t waitFor(Failures& table, const std::string& key, std::int64_t nowMs);
    static void record(Failures& table, const std::string& key, std::int64_t nowMs);
    // Keeps the tables bounded under a flood of distinct names: old entries go once they grow.
    void sweep(std::int64_t nowMs);

    std::mutex m_mutex;
    Failures m_users, m_addresses;
    std::size_t m_sweepAt = 1024;
};

// The learner a presented token belongs to and the one results file it opens.
struct LearnerGrant {
    std::string user;
    std::string resultsFile;
    std::int64_t expiresMs = 0;
};

class LoginService {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds since the Unix epoch
    using PasswordCheck = std::function<bool(const std::string& hash, std::string_view password)>;

    // `check` defaults to verifyPassword; the store must outlive the service.
    LoginService(Store& store, LoginSettings settings, Clock clock, PasswordCheck check = {});
    ~LoginService();

    // POST P/login with `body` from `address`. May throw StoreError.
    RouteReply login(std::string_view body, const std::string& address);

    // The grant of a token as sent in `Authorization: Bearer TOKEN`; nullopt when it is malformed,
    // unknown or expired. The secret half is compared in constant time. May throw StoreError.
    std::optional<LearnerGrant> grantFor(std::string_view token);
    // The project prefix of the files it looks at.
    const std::string& prefix() const { return m_settings.prefix; }

    // Checks `password` against `hash` with at most `parallel_checks` checks running at once; without a
    // hash (an unknown name) it checks against a decoy with the same limits and answers false, so that
    // the time of the answer does not tell an unknown name from a wrong password.
    bool checkPassword(const std::optional<std::string>& hash, std::string_view password);

private:
    std::string issueToken(const std::string& user, const std::string& resultsFile, std::int64_t expiresMs);

    struct Gate;
    Store& m_store;
    LoginSettings m_settings;
    Clock m_clock;
    PasswordCheck m_check;
    LoginThrottle m_throttle;
    std::unique_ptr<Gate> m_gate;
    std::once_flag m_decoyOnce;
    std::optional<std::string> m_decoyHash;
};

} // namespace server
