#pragma once
// Loopback sockets for tests of network clients: a listening socket on 127.0.0.1 with a free
// port, and a port that accepts connections (the kernel completes the handshake) but never
// answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A listening socket on 127.0.0.1; `port` gets its port. -1 on failure.
inline int listenOnLoopback(int& port, int backlog = 64) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Accepts connections and never answers.
class SilentPort {
public:
    SilentPort() : m_fd(listenOnLoopback(m_port, 4)) {}
    ~SilentPort() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_port = 0;
    int m_fd = -1;
};

} // namespace testing_support
