// The server under hostile timing: clients that trickle bytes, many connections at once, and kills
// mid-upload.
#include "Support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

class Robustness : public StoreTest {};

// True when the peer closed the connection within `wait`.
bool closedByPeer(int fd, std::chrono::milliseconds wait) {
    pollfd p{fd, POLLIN, 0};
    auto until = Clock::now() + wait;
    while (Clock::now() < until) {
        // Short waits keep the total close to `wait`, even when the peer sends something in
        // between.
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            // Bytes that arrive first, such as an answer sent before closing, are read and
            // dropped. End of file (0) and a reset connection (-1) both count as closed.
            if (n <= 0) return true;
        }
    }
    return false;
}

TEST_P(Robustness, SlowClientsDoNotHoldUpOthersAndAreDroppedAtTheDeadline) {
    RunningServer srv(*store); // request deadline 1.5 s
    ASSERT_EQ(srv.client().Put("/results/files/demoGames.es3", "{}", "application/json")->status, 201);

    // More than 70 bytes, so at 100 ms each it takes over 7 s to send. When the 1.5 s deadline
    // comes, about 15 bytes have arrived, which is still inside the request line.
    const std::string slowRequest =
        "GET /results/timestamps/demoGames.es3 HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + testKey + "\r\n\r\n";
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        int fd = connectLoopback(srv.port());
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        // One byte per connection every 100 ms: each request would take several seconds to arrive.
        for (std::size_t pos = 0; pos < slowRequest.size() && !stop; ++pos) {
            // The trickler keeps writing after the server has dropped a connection. Without
            // MSG_NOSIGNAL the first such write would raise SIGPIPE and end the test process.
            for (int fd : slow) ::send(fd, &slowRequest[pos], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);
        }
    });

    auto worst = 0ms;
    int answered = 0;
    // Runs a second past the deadline, so requests are timed both while the slow clients are
    // connected and while they are being dropped.
    const auto until = Clock::now() + 2500ms;
    auto c = srv.client();
    while (Clock::now() < until) {
        auto start = Clock::now();
        auto r = c.Get("/results/timestamps/demoGames.es3");
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        ASSERT_TRUE(r) << "timestamp request failed while slow clients were connected";
        EXPECT_EQ(r->status, 200);
        worst = std::max(worst, took);
        ++answered;
        std::this_thread::sleep_for(20ms);
    }
    // 500 ms is well under the 1.5 s deadline, so a request that had to wait for a slow client to
    // be dropped would exceed it.
    EXPECT_LT(worst, 500ms) << "a timestamp request waited behind the slow clients";
    // Guards the measurement: with a 20 ms pause per turn up to about 125 answers fit into 2.5 s,
    // and a handful would say little about the worst case.
    EXPECT_GT(answered, 20);

    // By now the 1.5 s deadline has passed for every slow request: the server has closed them.
    for (int fd : slow) EXPECT_TRUE(closedByPeer(fd, 1000ms));
    stop = true;
    // The sockets are closed only after the join; until then the trickler may still write to these
    // descriptors, whose numbers could be reused.
    trickler.join();
    for (int fd : slow) ::close(fd);
}

TEST_P(Robustness, ManySimultaneousConnectionsAreAllAnswered) {
    auto settings = testHttpSettings();
    // Above the 256 connections opened here, so that the cap does not answer any of them with 503.
    settings.maxConnections = 300;
    RunningServer srv(*store, settings);
    ASSERT_EQ(srv.client().Put("/results/files/demoGames.es3", "{}", "application/json")->status, 201);

    constexpr int connections = 256;
    const std::string request =
        "GET /results/timestamps/demoGames.es3 HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + testKey + "\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < connections; ++i) {
        int fd = connectLoopback(srv.port());
        ASSERT_GE(fd, 0) << "connection " << i;
        fds.push_back(fd);
    }
    // Every connection stays open (keep-alive) while all of them are answered.
    for (int round = 0; round < 2; ++round) {
        for (int fd : fds)
            ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        // Fresh for each round, so an answer from the first round cannot pass for one in the
        // second, which reuses the same connections.
        std::vector<std::string> got(fds.size());
        std::size_t complete = 0;
        const auto until = Clock::now() + 10s;
        while (complete < fds.size() && Clock::now() < until) {
            std::vector<pollfd> polls;
            // Same order as fds, so index i means the same connection in polls, fds and got.
            for (int fd : fds) polls.push_back({fd, POLLIN, 0});
            if (::poll(polls.data(), polls.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & POLLIN)) continue;
                char buf[2048];
                ssize_t n = ::recv(fds[i], buf, sizeof(buf), 0);
                if (n <= 0) continue;
                // An answer may arrive in several pieces. The "version" field marks it as
                // complete, and the earlier state is kept so that a later piece does not count the
                // connection twice.
                bool wasComplete = got[i].find("\"version\"") != std::string::npos;
                got[i].append(buf, static_cast<size_t>(n));
                if (!wasComplete && got[i].find("\"version\"") != std::string::npos) ++complete;
            }
        }
        // A connection the server closed stays incomplete and shows up here as a shortfall once
        // the 10 s are over.
        EXPECT_EQ(complete, fds.size()) << "round " << round;
        for (const auto& g : got) EXPECT_EQ(g.rfind("HTTP/1.1 200", 0), 0u);
    }
    for (int fd : fds) ::close(fd);
}

// resultsd as a child process, so that it can be killed outright.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& config, const std::filesystem::path& portFile)
        : m_config(config), m_portFile(portFile) {}
    ~ServerProcess() { kill(); }

    // Returns the port the child reports, or -1 if it exits early or reports none within 20 s.
    int start() {
        // A port file left by the previous run would be read at once and give a port nobody
        // listens on.
        std::filesystem::remove(m_portFile);
        m_pid = ::fork();
        // If execl fails, _exit ends the copy of the test process without running its exit
        // handlers, and the parent sees an early exit.
        if (m_pid == 0) {
            ::execl(RESULTSD_PATH, RESULTSD_PATH, "--config", m_config.c_str(), "--port-file",
                    m_portFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto until = Clock::now() + 20s;
        while (Clock::now() < until) {
            std::ifstream in(m_portFile);
            int port = 0;
            // The file may exist before the number is in it; the read then fails and is tried
            // again 10 ms later.
            if (in >> port && port > 0) return port;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // The child has been reaped, so its number may be given to another process and
                // must not be signalled by kill().
                m_pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    void kill() {
        // Makes repeated calls harmless, and matters for the value itself: kill(2) with -1
        // addresses every process the user may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    std::filesystem::path m_config, m_portFile;
    pid_t m_pid = -1;
};

// The text follows from i, so the final check can rebuild what was sent and need not keep it.
std::string uploadBody(int i) {
    return "{\"upload\":" + std::to_string(i) + ",\"pad\":\"" + std::string(200, 'p') + "\"}";
}

TEST_P(Robustness, EveryAcknowledgedUploadSurvivesSigkill) {
    const auto config = fresh.dir().path() / "resultsd.toml";
    std::ofstream(config) << "[server]\nport = 0\naccess_key = \"" << testKey << "\"\nstore_threads = 4\n"
                          << "[project]\nprefix = \"demo\"\ngame_id = 3\n"
                          << fresh.storeToml();
    store.reset(); // the child owns the database while it runs
    ServerProcess child(config, fresh.dir().path() / "port");

    // A fixed seed gives the same sequence of kill delays in each run.
    std::mt19937 rng(12345);
    std::vector<int> acknowledged;
    int next = 0;
    const auto until = Clock::now() + 6s;
    for (int round = 0; round < 6 && Clock::now() < until; ++round) {
        int port = child.start();
        ASSERT_GT(port, 0) << "resultsd did not start";
        std::atomic<bool> killed{false};
        // The delay is drawn on the test thread when the lambda is created, so the generator is
        // not shared between threads.
        std::thread killer([&, delay = std::uniform_int_distribution<int>(30, 300)(rng)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            child.kill();
            killed = true;
        });
        httplib::Client c("127.0.0.1", port);
        c.set_default_headers({{"X-Access-Key", testKey}});
        c.set_read_timeout(2);
        // Numbers go on rising across rounds, so each name is new and a success is a 201. An
        // upload cut off by the kill gets no answer; whether it was stored is left open and not
        // checked.
        while (!killed && next < 5000) {
            int i = next++;
            auto r = c.Put(("/results/files/crash" + std::to_string(i) + ".es3").c_str(), uploadBody(i),
                           "application/json");
            if (r && r->status == 201) acknowledged.push_back(i);
        }
        // Joined before the next start(), since kill() and start() both change the child's process
        // id.
        killer.join();
    }
    // With nothing acknowledged the loop below would pass without testing anything.
    ASSERT_FALSE(acknowledged.empty());

    auto reopened = fresh.open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->checkIntegrity(), "");
    for (int i : acknowledged) {
        auto f = reopened->get("crash" + std::to_string(i) + ".es3");
        ASSERT_TRUE(f) << "acknowledged upload " << i << " lost";
        // Comparing the content catches an upload that was kept only in part.
        EXPECT_EQ(f->content, uploadBody(i));
    }
    RecordProperty("acknowledged", static_cast<int>(acknowledged.size()));
}

INSTANTIATE_TEST_SUITE_P(Stores, Robustness, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         kindName);

} // namespace
