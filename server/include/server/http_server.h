// The results server's HTTP API over a Store; routes and status codes are documented in server/README.md.
//
// Owns its listening socket and worker threads; the store must outlive it. One thread per open
// connection (up to HttpSettings::threads), each request bounded by a whole-request deadline so
// clients that trickle bytes hold only their own thread and are dropped when it passes.
#pragma once

#include "server/login.h"
#include "server/settings.h"
#include "server/store.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace server {

class ResultsServer {
public:
    using Clock = LoginService::Clock; // milliseconds since the Unix epoch

    // `clock` times file writes, login failures and token expiry; `check` verifies a password against
    // its hash (verifyPassword unless given).
    ResultsServer(Store& store, HttpSettings settings, LoginSettings login = {}, Clock clock = {},
                  LoginService::PasswordCheck check = {});
    ~ResultsServer();
    ResultsServer(const ResultsServer&) = delete;
    ResultsServer& operator=(const ResultsServer&) = delete;

    // Binds `settings.listen:settings.port` (port 0 picks a free one); false with a log line on failure.
    bool bind();
    int port() const;
    // Serves until stop(); returns false when the listener failed.
    bool run();
    // True once run() is accepting connections.
    bool running() const;
    // Safe from any thread and from a signal-watching thread; open connections finish their request.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Current wall-clock time in milliseconds since the Unix epoch.
std::int64_t nowMs();
// 2024-05-03T12:07:09.123Z
std::string isoUtc(std::int64_t ms);

} // namespace server
