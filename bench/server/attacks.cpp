// Hostile clients against a results server on 127.0.0.1, each bounded in time, with what they cost it:
//   bench_server_attacks flood --port P --pid PID [--connections 4] [--seconds 10]
//       header lines without end and without the key; prints the server's memory growth
//   bench_server_attacks slow --port P --key K --name N [--clients 600] [--seconds 10]
//       clients that trickle a request a byte at a time, while new clients ask for a timestamp;
//       prints the new requests' latency
//   bench_server_attacks oversize --port P --key K --name N [--declare 50000000] [--tries 20]
//       PUT declaring a body over the limit and sending none of it; prints the time to the answer,
//       then one that streams its body for --seconds and prints how much went out before the answer
#include <CLI/CLI.hpp>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Resident memory of a process in KiB, from /proc.
long residentKiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Reads what is there without blocking; false once the peer closed or failed.
bool drain(int fd, std::string* into = nullptr) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) {
            if (into) into->append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

int flood(int port, int pid, int connections, int seconds) {
    const long before = residentKiB(pid);
    if (before < 0) {
        std::fprintf(stderr, "no process %d\n", pid);
        return 66;
    }
    std::vector<int> fds(static_cast<std::size_t>(connections), -1);
    std::vector<bool> started(fds.size(), false);
    const std::string line = "X-Flood: " + std::string(200, 'f') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += line;
    long peak = before;
    std::size_t sent = 0, reconnects = 0;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    auto nextSample = Clock::now();
    while (Clock::now() < until) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0) {
                fds[i] = connectTo(port);
                started[i] = false;
                ++reconnects;
            }
        }
        std::vector<pollfd> polls;
        for (int fd : fds) polls.push_back({fd, POLLOUT | POLLIN, 0});
        ::poll(polls.data(), polls.size(), 10);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0) continue;
            bool alive = !(polls[i].revents & (POLLERR | POLLHUP));
            if (alive && (polls[i].revents & POLLIN)) alive = drain(fds[i]);
            if (alive && (polls[i].revents & POLLOUT)) {
                const std::string& data = started[i] ? chunk : "GET /results/health HTTP/1.1\r\nHost: x\r\n";
                ssize_t n = ::send(fds[i], data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                    started[i] = true;
                } else if (n < 0 && errno != EAGAIN) {
                    alive = false;
                }
            }
            if (!alive) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (Clock::now() >= nextSample) {
            peak = std::max(peak, residentKiB(pid));
            nextSample = Clock::now() + 50ms;
        }
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    std::printf(
        "header flood: %d connections, %d s, %.1f MB sent, %zu connections opened; server memory %.1f MB "
        "before, peak %.1f MB: growth %.1f MB\n",
        connections, seconds, static_cast<double>(sent) / 1e6, reconnects, static_cast<double>(before) / 1024,
        static_cast<double>(peak) / 1024, static_cast<double>(peak - before) / 1024);
    return 0;
}

// One request on a new connection; the time to the end of the answer's head (and its body when it has a
// Content-Length), or a negative value on failure.
double timedRequest(int port, const std::string& request, std::chrono::milliseconds limit, int* status) {
    const auto start = Clock::now();
    int fd = connectTo(port);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    std::size_t off = 0;
    std::string answer;
    const auto until = start + limit;
    double took = -1;
    while (Clock::now() < until) {
        pollfd p{fd, static_cast<short>(POLLIN | (off < request.size() ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 5) <= 0) continue;
        if ((p.revents & POLLOUT) && off < request.size()) {
            ssize_t n = ::send(fd, request.data() + off, request.size() - off, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) off += static_cast<std::size_t>(n);
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            bool open = drain(fd, &answer);
            auto head = answer.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::size_t want = 0;
                auto cl = answer.find("Content-Length: ");
                if (cl == std::string::npos) cl = answer.find("content-length: ");
                if (cl != std::string::npos && cl < head) want = std::stoul(answer.substr(cl + 16));
                if (answer.size() >= head + 4 + want) {
                    took = ms(Clock::now() - start);
                    if (status) *status = std::atoi(answer.c_str() + 9);
                    break;
                }
            }
            if (!open) break;
        }
    }
    ::close(fd);
    return took;
}

int slow(int port, const std::string& key, const std::string& name, int clients, int seconds) {
    const std::string request = "GET /results/timestamps/" + name +
                                " HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + key +
                                "\r\nX-Padding: " + std::string(2000, 'p') + "\r\n\r\n";
    std::atomic<bool> done{false};
    std::atomic<std::size_t> opened{0}, dropped{0};
    // The slow clients on their own thread: each sends a byte every 100 ms, so that its whole request
    // would take minutes, and connects again when the server drops it.
    std::thread trickler([&] {
        struct Slow {
            int fd = -1;
            std::size_t at = 0;
        };
        std::vector<Slow> slow(static_cast<std::size_t>(clients));
        while (!done) {
            for (auto& s : slow) {
                if (s.fd < 0) {
                    s.fd = connectTo(port);
                    s.at = 0;
                    ++opened;
                    continue;
                }
                if (!drain(s.fd)) {
                    ::close(s.fd);
                    s.fd = -1;
                    ++dropped;
                    continue;
                }
                if (s.at < request.size() &&
                    ::send(s.fd, &request[s.at], 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1)
                    ++s.at;
            }
            std::this_thread::sleep_for(100ms);
        }
        for (auto& s : slow)
            if (s.fd >= 0) ::close(s.fd);
    });
    std::this_thread::sleep_for(1s); // every slow client connected and started
    std::vector<double> latencies;
    int failures = 0, non200 = 0;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    const std::string probe = "GET /results/timestamps/" + name +
                              " HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + key +
                              "\r\nConnection: close\r\n\r\n";
    while (Clock::now() < until) {
        int status = 0;
        double took = timedRequest(port, probe, 15s, &status);
        if (took < 0)
            ++failures;
        else {
            latencies.push_back(took);
            if (status != 200) ++non200;
        }
        std::this_thread::sleep_for(10ms);
    }
    done = true;
    trickler.join();
    std::printf(
        "slow clients: %d trickling (%zu connections opened, %zu dropped by the server); new requests: %zu "
        "answered (%d not 200), %d unanswered; p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
        clients, opened.load(), dropped.load(), latencies.size(), non200, failures,
        percentile(latencies, 0.5), percentile(latencies, 0.99),
        latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    return 0;
}

int oversize(int port, const std::string& key, const std::string& name, long long declare, int tries,
             int seconds) {
    const std::string head =
        "PUT /results/files/" + name + " HTTP/1.1\r\nHost: x\r\nX-Access-Key: " + key +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(declare) + "\r\n\r\n";
    std::vector<double> times;
    int answered413 = 0;
    for (int i = 0; i < tries; ++i) {
        int status = 0;
        double took = timedRequest(port, head, 15s, &status);
        if (took >= 0) times.push_back(took);
        if (status == 413) ++answered413;
    }
    std::printf(
        "declared oversize body (%lld bytes declared, none sent): %d of %d answered 413; median %.1f ms, "
        "max %.1f ms%s\n",
        declare, answered413, tries, percentile(times, 0.5),
        times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()),
        times.size() < static_cast<std::size_t>(tries) ? " (some got no answer within 15 s)" : "");

    // The same declaration with the body streamed as fast as the server takes it.
    int fd = connectTo(port);
    if (fd < 0) return 69;
    const std::string zeros(1 << 16, '0');
    std::size_t off = 0, sent = 0;
    std::string answer;
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    double answeredAt = -1;
    std::size_t sentAtAnswer = 0;
    bool open = true;
    while (open && Clock::now() < until) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            open = drain(fd, &answer) && !(p.revents & POLLERR);
            if (answeredAt < 0 && answer.find("\r\n") != std::string::npos) {
                answeredAt = ms(Clock::now() - start);
                sentAtAnswer = sent;
            }
        }
        if (open && (p.revents & POLLOUT)) {
            const char* from = off < head.size() ? head.data() + off : zeros.data();
            std::size_t size = off < head.size() ? head.size() - off : zeros.size();
            ssize_t n = ::send(fd, from, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                if (off < head.size())
                    off += static_cast<std::size_t>(n);
                else
                    sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN) {
                open = false;
            }
        }
    }
    ::close(fd);
    if (answeredAt >= 0)
        std::printf(
            "streamed oversize body: answer '%s' after %.1f ms and %.1f MB of body sent; connection %s after "
            "%.1f MB in total\n",
            answer.substr(0, answer.find("\r\n")).c_str(), answeredAt,
            static_cast<double>(sentAtAnswer) / 1e6, open ? "still open" : "closed",
            static_cast<double>(sent) / 1e6);
    else
        std::printf("streamed oversize body: no answer in %d s, %.1f MB of body taken by the server\n",
                    seconds, static_cast<double>(sent) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Hostile clients against a results server on 127.0.0.1"};
    app.require_subcommand(1);
    int port = 0, pid = 0, connections = 4, seconds = 10, clients = 600, tries = 20;
    long long declare = 50'000'000;
    std::string key, name;
    auto* f = app.add_subcommand("flood", "header lines without end, no key");
    auto* s = app.add_subcommand("slow", "trickling clients beside new requests");
    auto* o = app.add_subcommand("oversize", "a body over the limit declared");
    for (auto* cmd : {f, s, o}) {
        cmd->add_option("--port", port)->required();
        cmd->add_option("--seconds", seconds);
    }
    f->add_option("--pid", pid, "the server's process")->required();
    f->add_option("--connections", connections);
    for (auto* cmd : {s, o}) {
        cmd->add_option("--key", key)->required();
        cmd->add_option("--name", name, "a file the key may read")->required();
    }
    s->add_option("--clients", clients);
    o->add_option("--declare", declare);
    o->add_option("--tries", tries);
    CLI11_PARSE(app, argc, argv);
    if (*f) return flood(port, pid, connections, seconds);
    if (*s) return slow(port, key, name, clients, seconds);
    return oversize(port, key, name, declare, tries, seconds);
}
