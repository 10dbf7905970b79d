// The results server's HTTP API over a Store; routes, status codes and limits are documented in
// server/README.md.
//
// Owns its listening socket and its threads: `io_threads` that serve the sockets, `store_threads` that
// call the store and `parallel_checks` that check passwords; the store must outlive it. Every bound
// (head and body size, read, request and write deadlines, keep-alive, the connection cap) is enforced
// by the HTTP layer itself, so a client can hold only its own connection, never a thread.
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
    // its hash (verifyPassword unless given). The dashboard is served under the endpoint unless
    // `dashboard.enabled` is false; learners' uploads are queued for xAPI forwarding when `xapi` has
    // a record store.
    ResultsServer(Store& store, HttpSettings settings, LoginSettings login = {}, Clock clock = {},
                  LoginService::PasswordCheck check = {}, DashboardSettings dashboard = {},
                  XapiSettings xapi = {});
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
    // Safe from any thread and from a signal-watching thread. Connections between requests or still
    // sending a request's head close at once; a request read whole is answered first.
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
