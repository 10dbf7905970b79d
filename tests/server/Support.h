// Shared pieces of the results-server tests: a fresh store of either kind, a server on 127.0.0.1, raw
// sockets.
#pragma once

#include "common/LearnerUsers.h"
#include "server/http_server.h"
#include "server/store.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace spdlog {
class logger;
}

namespace testsupport {

inline const std::string testKey = "test-access-key-0123456789";

enum class StoreKind { Sqlite, Postgres };
std::string kindName(const testing::TestParamInfo<StoreKind>& info);
inline void PrintTo(StoreKind kind, std::ostream* os) {
    *os << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL");
}

// A directory removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// One empty database per test: a new SQLite file, or a new PostgreSQL schema dropped afterwards.
class FreshStore {
public:
    explicit FreshStore(StoreKind kind);
    ~FreshStore();
    // False when the kind cannot run here; the reason is in skipReason(). In CI that is a failure.
    bool available() const { return m_available; }
    const std::string& skipReason() const { return m_reason; }
    std::unique_ptr<server::Store> open(std::size_t poolSize = 8) const;
    // The [store] table of a settings file that reaches the same database.
    std::string storeToml() const;
    const TempDir& dir() const { return m_dir; }
    // PostgreSQL: the URL of this test's schema (empty for SQLite).
    const std::string& url() const { return m_url; }

private:
    StoreKind m_kind;
    TempDir m_dir;
    std::string m_url;
    std::string m_schema;
    bool m_available = true;
    std::string m_reason;
};

// Skips or fails the test (in CI) when the store kind is not available here.
#define REQUIRE_STORE(fresh)                                                                                 \
    do {                                                                                                     \
        if (!(fresh).available()) {                                                                          \
            if (testsupport::inCi()) FAIL() << (fresh).skipReason();                                         \
            GTEST_SKIP() << (fresh).skipReason();                                                            \
        }                                                                                                    \
    } while (0)

bool inCi();

// A test on a fresh, empty store of the parameter's kind (skipped where that kind cannot run).
class StoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        REQUIRE_STORE(fresh);
        store = fresh.open();
        ASSERT_TRUE(store);
    }
    FreshStore fresh{GetParam()};
    std::unique_ptr<server::Store> store;
};

server::HttpSettings testHttpSettings();
// Project "demo", game 3, the default token lifetime.
server::LoginSettings testLoginSettings();

// Simulated wall clock for the server: moves only when a test moves it.
class TestClock {
public:
    std::int64_t now() const { return m_ms.load(); }
    void advance(std::chrono::milliseconds by) { m_ms += by.count(); }
    server::ResultsServer::Clock function() {
        return [this] { return now(); };
    }

private:
    std::atomic<std::int64_t> m_ms{1'714'738'000'000}; // 2024-05-03T12:06:40Z
};

// Quick argon2id hashes and the user file of project "demo" (tests/common/LearnerUsers.h).
using testing_support::quickHash;
using testing_support::writeUsers;

// A ResultsServer on 127.0.0.1 with a free port, serving on its own thread until destroyed.
class RunningServer {
public:
    RunningServer(server::Store& store, server::HttpSettings settings = testHttpSettings(),
                  server::LoginSettings login = testLoginSettings(), server::ResultsServer::Clock clock = {},
                  server::LoginService::PasswordCheck check = {}, server::DashboardSettings dashboard = {},
                  server::XapiSettings xapi = {});
    ~RunningServer();
    int port() const { return m_server.port(); }
    httplib::Client client(bool withKey = true) const;

private:
    server::ResultsServer m_server;
    std::thread m_thread;
};

// Connects to 127.0.0.1:port; -1 on failure.
int connectLoopback(int port);
// Sends `bytes` on a new connection and returns the status code of the response (0 if none came).
int rawStatus(int port, const std::string& bytes, int timeoutMs = 5000);

// Sends `bytes` on a new connection without ever blocking on a peer that stops reading, and collects what
// comes back until the peer closes or `wait` has passed. `sent` (if given) is how many bytes went out.
std::string exchange(int port, const std::string& bytes, std::chrono::milliseconds wait,
                     std::size_t* sent = nullptr);
// The status code at the start of a raw response; 0 when there is none.
int statusOf(const std::string& response);

struct RawResponse {
    int status = 0; // 0 when no response came
    std::string head, body;
};
// One request with `Connection: close` from the loopback address `source` (e.g. 127.0.0.2), so that
// tests can speak as several clients.
RawResponse rawRequest(int port, const std::string& source, const std::string& method,
                       const std::string& target, const httplib::Headers& headers,
                       const std::string& body = {});

// Everything logged while it lives, at every level.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;

    class Sink;

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::shared_ptr<Sink> m_sink;
};

} // namespace testsupport
