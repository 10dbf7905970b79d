#pragma once
// The parts of the end-to-end tests: resultsd as a child process on 127.0.0.1 with a fresh
// SQLite store and learners, a fault proxy in front of it, and the game runner playing the
// sample level's start-up chain and login screen with a short scored level.
#include "Runner.h"
#include "common/ScratchFolder.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace endtoend {

inline const std::string accessKey = "end-to-end-access-key-0123456789";

// resultsd on an ephemeral loopback port, project "demo", game 3, its store in `dir`.
class ResultsServer {
public:
    ResultsServer(const testing_support::ScratchFolder& dir,
                  const std::map<std::string, std::string>& learners);
    ~ResultsServer();
    ResultsServer(const ResultsServer&) = delete;
    ResultsServer& operator=(const ResultsServer&) = delete;

    int port() const { return m_port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Every write to a file fails while on, as on a full disk (the file size limit of the
    // process is set to 0).
    void diskFull(bool on);
    // A stored file's content.
    std::optional<std::string> file(const std::string& name) const;
    // Names of the stored files that start with `prefix`, and their versions.
    std::map<std::string, std::int64_t> files(const std::string& prefix) const;
    std::string log() const;

private:
    std::filesystem::path m_store;
    int m_pid = -1;
    int m_port = 0;
    int m_stderr = -1;
    std::thread m_drain;
    mutable std::mutex m_mutex;
    std::string m_log;
};

enum class Fault {
    None,
    Down,           // every connection is reset at once
    Stall,          // requests are read and never answered (for 10 s)
    CutResponse,    // uploads reach the server; their answer is cut off halfway
    Status500,      // every request is answered 500 by the proxy
    Status503,      // every request is answered 503 by the proxy
    ResetMidUpload, // uploads are reset halfway through their body
    DiskFull,       // (the proxy passes everything; the server's disk is full)
};
const char* faultName(Fault fault);

// A loopback proxy in front of the server that injects one fault at a time.
class FaultProxy {
public:
    explicit FaultProxy(int serverPort);
    ~FaultProxy();
    int port() const { return m_port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> faulted{0}; // requests a fault was applied to

private:
    void acceptLoop();
    void serve(int client);

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};

struct Playthrough {
    std::vector<std::string> lines; // "channel: text"
    std::string log;
    bool has(const std::string& line) const;
    std::vector<std::string> channel(const std::string& name) const; // its texts, in order
};

struct PlayOptions {
    std::string server;       // the address the game's cloud client uses
    std::string reachability; // the connectivity check's address
    std::string script;       // the input script
    float seconds = 60;
    float timeoutSeconds = 3;
    // Sees every transcript line as it is written (on the main thread, inside a frame).
    std::function<void(const std::string&)> watch;
};

// The sample level's boot, startup and menu with a short "Area1": one multiple-choice question
// of three buttons (the first right), then the end of the game, then back to the menu.
Playthrough playGame(const testing_support::ScratchFolder& device, const PlayOptions& options);

} // namespace endtoend
