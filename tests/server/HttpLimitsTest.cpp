// The HTTP layer's bounds through real sockets on 127.0.0.1, against each store: header size, body size
// (declared and chunked), clients that stall mid-request, and the connection cap.
#include "Support.h"

#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class HttpLimits : public StoreTest {
protected:
    // Deadlines far beyond what any check here waits, so that only the bound under test can end a request.
    static server::HttpSettings patientSettings() {
        auto s = testHttpSettings();
        s.requestDeadline = 60s;
        s.readTimeout = 60s;
        s.maxBodyBytes = 4096;
        return s;
    }
};

// True when the peer has closed `fd` (it reads as end of file now).
bool closedNow(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

TEST_P(HttpLimits, HeaderFloodIs431AtTheLimitNotAtTheDeadline) {
    RunningServer srv(*store, patientSettings());
    std::string flood = "GET /results/health HTTP/1.1\r\nHost: x\r\n";
    while (flood.size() < (1u << 20)) flood += "X-Filler: " + std::string(100, 'f') + "\r\n";
    const auto answer = exchange(srv.port(), flood, 20s);
    EXPECT_EQ(statusOf(answer), 431) << answer.substr(0, 200);

    // Headers well inside the limit are served as usual.
    std::string fits = "GET /results/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    while (fits.size() < 6000) fits += "X-Filler: " + std::string(100, 'f') + "\r\n";
    EXPECT_EQ(statusOf(exchange(srv.port(), fits + "\r\n", 20s)), 204);
}

std::string chunked(const std::string& body, std::size_t piece) {
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const auto part = body.substr(at, piece);
        char size[32];
        std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

TEST_P(HttpLimits, ChunkedBodiesCountAgainstTheBodyLimit) {
    RunningServer srv(*store, patientSettings()); // 4096 bytes
    const auto put = [&](const std::string& body) {
        const std::string head =
            "PUT /results/files/demoGames.es3 HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + testKey +
            "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        return exchange(srv.port(), head + chunked(body, 1000), 20s);
    };
    const std::string big = json{{"pad", std::string(12'000, 'x')}}.dump();
    const auto refused = put(big);
    EXPECT_EQ(statusOf(refused), 413) << refused.substr(0, 200);
    EXPECT_FALSE(store->stat("demoGames.es3")) << "a chunked body over the limit was stored";

    const std::string small = json{{"pad", std::string(3000, 'x')}}.dump();
    const auto stored = put(small);
    EXPECT_EQ(statusOf(stored), 201) << stored.substr(0, 200);
    ASSERT_TRUE(store->get("demoGames.es3"));
    EXPECT_EQ(store->get("demoGames.es3")->content, small);
}

TEST_P(HttpLimits, DeclaredOversizeBodyIs413BeforeAnyOfItIsSent) {
    RunningServer srv(*store, patientSettings());
    // 50 MB declared, nothing sent: the answer cannot wait for the body.
    const std::string head =
        "PUT /results/files/demoGames.es3 HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + testKey +
        "\r\nContent-Type: application/json\r\nContent-Length: 50000000\r\n\r\n";
    const auto answer = exchange(srv.port(), head, 20s);
    ASSERT_EQ(statusOf(answer), 413) << answer.substr(0, 200);
    EXPECT_NE(answer.find("\"error\""), std::string::npos) << answer;
    // Without the key the answer is 401, just as fast.
    const std::string noKey =
        "PUT /results/files/demoGames.es3 HTTP/1.1\r\nHost: x\r\nContent-Length: 50000000\r\n\r\n";
    EXPECT_EQ(statusOf(exchange(srv.port(), noKey, 20s)), 401);
    EXPECT_FALSE(store->stat("demoGames.es3"));
}

TEST_P(HttpLimits, ClientsStalledMidRequestDoNotHoldUpOthers) {
    RunningServer srv(*store); // 64 threads, request deadline 1.5 s
    ASSERT_EQ(srv.client().Put("/results/files/demoGames.es3", "{}", "application/json")->status, 201);
    // More stalled clients than the server has threads, each half-way through its request line.
    std::vector<int> stalled;
    for (int i = 0; i < 200; ++i) {
        int fd = connectLoopback(srv.port());
        ASSERT_GE(fd, 0);
        ::send(fd, "GET /results/time", 17, MSG_NOSIGNAL);
        stalled.push_back(fd);
    }
    auto c = srv.client();
    for (int i = 0; i < 5; ++i) {
        auto r = c.Get("/results/timestamps/demoGames.es3");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    // Answered while every stalled client was still waiting for its own deadline.
    int dropped = 0;
    for (int fd : stalled) dropped += closedNow(fd) ? 1 : 0;
    EXPECT_EQ(dropped, 0) << "the answers came only after the stalled clients were dropped";
    for (int fd : stalled) ::close(fd);
}

// The answers on one connection, read until the peer closes it or `wait` passes.
std::string readUntilClosed(int fd, std::chrono::milliseconds wait) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + wait;
    pollfd p{fd, POLLIN, 0};
    while (std::chrono::steady_clock::now() < until) {
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_P(HttpLimits, PastTheConnectionCapTheNextIsAnswered503) {
    auto settings = testHttpSettings();
    settings.maxConnections = 4;
    RunningServer srv(*store, settings);
    const std::string health = "GET /results/health HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        int fd = connectLoopback(srv.port());
        ASSERT_GE(fd, 0);
        ::send(fd, health.data(), health.size(), MSG_NOSIGNAL);
        char buf[256];
        ASSERT_GT(::recv(fd, buf, sizeof(buf), 0), 0)
            << "connection " << i << " within the cap was not served";
        held.push_back(fd);
    }
    const auto refused = exchange(srv.port(), health, 10s);
    EXPECT_EQ(statusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("too many connections"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;

    // Once one closes there is room again.
    ::close(held.back());
    held.pop_back();
    int status = 0;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         status != 204 && std::chrono::steady_clock::now() < until;)
        status =
            statusOf(exchange(srv.port(), "GET /results/health HTTP/1.1\r\nConnection: close\r\n\r\n", 5s));
    EXPECT_EQ(status, 204);
    for (int fd : held) ::close(fd);
}

TEST_P(HttpLimits, KeepAliveEndsAfterItsRequestCountAndWhenIdle) {
    auto settings = testHttpSettings();
    settings.keepAliveMaxRequests = 3;
    settings.keepAliveTimeout = 300ms; // the bound under test, so a short real one
    RunningServer srv(*store, settings);
    const std::string health = "GET /results/health HTTP/1.1\r\nHost: x\r\n\r\n";

    int fd = connectLoopback(srv.port());
    ASSERT_GE(fd, 0);
    const std::string five = health + health + health + health + health; // pipelined
    ::send(fd, five.data(), five.size(), MSG_NOSIGNAL);
    const auto answers = readUntilClosed(fd, 10s);
    ::close(fd);
    EXPECT_EQ(count(answers, "HTTP/1.1 204"), 3u) << answers;
    EXPECT_EQ(count(answers, "Connection: close"), 1u) << answers;

    fd = connectLoopback(srv.port());
    ASSERT_GE(fd, 0);
    ::send(fd, health.data(), health.size(), MSG_NOSIGNAL);
    const auto idle = readUntilClosed(fd, 10s); // closed by the server once idle for 300 ms
    ::close(fd);
    EXPECT_EQ(count(idle, "HTTP/1.1 204"), 1u) << idle;
}

INSTANTIATE_TEST_SUITE_P(Stores, HttpLimits, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         kindName);

} // namespace
