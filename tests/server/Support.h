// Shared pieces of the results-server tests: a fresh store of either kind, a server on 127.0.0.1, raw sockets.
#pragma once

#include "server/http_server.h"
#include "server/store.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

inline const std::string testKey = "test-access-key-0123456789";

enum class StoreKind { Sqlite, Postgres };
std::string kindName(const testing::TestParamInfo<StoreKind>& info);
inline void PrintTo(StoreKind kind, std::ostream* os) { *os << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL"); }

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

private:
    StoreKind m_kind;
    TempDir m_dir;
    std::string m_url;
    std::string m_schema;
    bool m_available = true;
    std::string m_reason;
};

// Skips or fails the test (in CI) when the store kind is not available here.
#define REQUIRE_STORE(fresh)                                                                                  \
    do {                                                                                                      \
        if (!(fresh).available()) {                                                                           \
            if (testsupport::inCi()) FAIL() << (fresh).skipReason();                                          \
            GTEST_SKIP() << (fresh).skipReason();                                                             \
        }                                                                                                     \
    } while (0)

bool inCi();

server::HttpSettings testHttpSettings();

// A ResultsServer on 127.0.0.1 with a free port, serving on its own thread until destroyed.
class RunningServer {
public:
    RunningServer(server::Store& store, server::HttpSettings settings = testHttpSettings());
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

} // namespace testsupport
