#include "Support.h"

#include "server/records.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pqxx/pqxx>
#include <random>
#include <sodium.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

std::string randomSuffix() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 12; ++i) out += digits[gen() % 36];
    return out;
}

// TRAINER_PG_URL, else the URL that scripts/services/postgres.sh leaves behind.
std::optional<std::string> postgresUrl() {
    if (const char* v = std::getenv("TRAINER_PG_URL"); v && *v) return std::string(v);
    std::ifstream in("/tmp/trainer-pg/url");
    std::string url;
    if (in >> url && !url.empty()) return url;
    return std::nullopt;
}

} // namespace

bool inCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string kindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

TempDir::TempDir() {
    m_path = std::filesystem::temp_directory_path() / ("resultsd-test-" + randomSuffix());
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

FreshStore::FreshStore(StoreKind kind) : m_kind(kind) {
    if (kind == StoreKind::Sqlite) return;
    auto base = postgresUrl();
    if (!base) {
        m_available = false;
        m_reason = "PostgreSQL not configured: set TRAINER_PG_URL or run scripts/services/postgres.sh";
        return;
    }
    m_schema = "t_" + randomSuffix();
    try {
        pqxx::connection c(*base);
        pqxx::nontransaction w(c);
        w.exec("CREATE SCHEMA " + m_schema);
    } catch (const std::exception& e) {
        m_available = false;
        m_reason = "PostgreSQL at " + *base + " not reachable: " + e.what();
        m_schema.clear();
        return;
    }
    m_url =
        *base + (base->find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + m_schema;
}

FreshStore::~FreshStore() {
    if (m_schema.empty()) return;
    try {
        pqxx::connection c(*postgresUrl());
        pqxx::nontransaction w(c);
        w.exec("DROP SCHEMA " + m_schema + " CASCADE");
    } catch (const std::exception&) {}
}

std::unique_ptr<server::Store> FreshStore::open(std::size_t poolSize) const {
    auto store = m_kind == StoreKind::Sqlite
                     ? server::openSqliteStore(m_dir.path() / server::sqliteFileName, poolSize)
                     : server::openPostgresStore(m_url, poolSize);
    if (!store) ADD_FAILURE() << store.error();
    return store ? std::move(*store) : nullptr;
}

std::string FreshStore::storeToml() const {
    if (m_kind == StoreKind::Sqlite) return "[store]\ndata_dir = \"" + m_dir.path().string() + "\"\n";
    return "[store]\npostgres_url = \"" + m_url + "\"\n";
}

server::HttpSettings testHttpSettings() {
    server::HttpSettings s;
    s.port = 0;
    std::string key = testKey;
    s.accessKey = server::AccessKey::fromSecret(key);
    s.storeThreads = 8;
    s.requestDeadline = std::chrono::milliseconds(1500);
    s.readTimeout = std::chrono::milliseconds(1000);
    return s;
}

server::LoginSettings testLoginSettings() {
    server::LoginSettings s;
    s.prefix = "demo";
    s.gameId = 3;
    return s;
}

RunningServer::RunningServer(server::Store& store, server::HttpSettings settings, server::LoginSettings login,
                             server::ResultsServer::Clock clock, server::LoginService::PasswordCheck check,
                             server::DashboardSettings dashboard, server::XapiSettings xapi)
    : m_server(store, std::move(settings), std::move(login), std::move(clock), std::move(check),
               std::move(dashboard), std::move(xapi)) {
    if (!m_server.bind()) throw std::runtime_error("cannot bind a test server on 127.0.0.1");
    m_thread = std::thread([this] { m_server.run(); });
    // A stop() before run() has started would be lost, so the server is ready before the test goes on.
    for (int i = 0; i < 5000 && !m_server.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server.running()) ADD_FAILURE() << "test server did not start listening";
}

RunningServer::~RunningServer() {
    m_server.stop();
    m_thread.join();
}

httplib::Client RunningServer::client(bool withKey) const {
    httplib::Client c("127.0.0.1", port());
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    if (withKey) c.set_default_headers({{"X-Access-Key", testKey}});
    return c;
}

int connectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int rawStatus(int port, const std::string& bytes, int timeoutMs) {
    int fd = connectLoopback(port);
    if (fd < 0) return 0;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string response;
    pollfd p{fd, POLLIN, 0};
    char buf[1024];
    while (response.find("\r\n") == std::string::npos && ::poll(&p, 1, timeoutMs) > 0) {
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        response.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // "HTTP/1.1 404 Not Found"
    if (response.size() < 12 || response.compare(0, 5, "HTTP/") != 0) return 0;
    return std::atoi(response.c_str() + 9);
}

std::string exchange(int port, const std::string& bytes, std::chrono::milliseconds wait, std::size_t* sent) {
    std::string response;
    int fd = connectLoopback(port);
    if (sent) *sent = 0;
    if (fd < 0) return response;
    const auto until = std::chrono::steady_clock::now() + wait;
    std::size_t off = 0;
    bool open = true;
    while (open && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, static_cast<short>(POLLIN | (off < bytes.size() ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        if (p.revents & POLLIN) {
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
            if (n > 0)
                response.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                open = false;
        } else if (p.revents & (POLLERR | POLLHUP)) {
            open = false;
        }
        if (open && (p.revents & POLLOUT) && off < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) off += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (sent) *sent = off;
    return response;
}

int statusOf(const std::string& response) {
    if (response.size() < 12 || response.compare(0, 5, "HTTP/") != 0) return 0;
    return std::atoi(response.c_str() + 9);
}

RawResponse rawRequest(int port, const std::string& source, const std::string& method,
                       const std::string& target, const httplib::Headers& headers, const std::string& body) {
    RawResponse out;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return out;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return out;
    }
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    while (::poll(&p, 1, 10'000) > 0) {
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        response.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    auto split = response.find("\r\n\r\n");
    if (response.rfind("HTTP/", 0) != 0 || split == std::string::npos) return out;
    out.status = std::atoi(response.c_str() + 9);
    out.head = response.substr(0, split);
    out.body = response.substr(split + 4);
    return out;
}

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::string text() {
        std::lock_guard lock(mutex_);
        return m_text;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        m_text.append(line.data(), line.size());
    }
    void flush_() override {}

private:
    std::string m_text;
};

LogCapture::LogCapture() : m_previous(spdlog::default_logger()), m_sink(std::make_shared<Sink>()) {
    auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture() { spdlog::set_default_logger(m_previous); }

std::string LogCapture::text() const { return m_sink->text(); }

} // namespace testsupport
