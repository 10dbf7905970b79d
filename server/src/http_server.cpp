#include "server/http_server.h"

#include "server/access.h"
#include "server/names.h"
#include "server/records.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <regex>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {
namespace {

using SteadyClock = std::chrono::steady_clock;
using nlohmann::json;

// Set by a handler when the connection must not be reused after the response (a refused request
// may have left its body unread on the socket).
thread_local bool t_closeAfterResponse = false;

// A connection's byte stream whose every wait is cut short by the current request's deadline.
// The library's own stream bounds each read but not the request as a whole.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, const HttpSettings& s) : m_fd(fd), m_settings(s) {}

    void startRequest() { m_deadline = SteadyClock::now() + m_settings.requestDeadline; }
    bool hasBuffered() const { return m_pos < m_len; }
    bool expired() const { return SteadyClock::now() >= m_deadline; }

    bool is_readable() const override { return hasBuffered() || wait(POLLIN, m_settings.readTimeout); }
    bool is_writable() const override { return wait(POLLOUT, m_settings.writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (!hasBuffered()) {
            if (!wait(POLLIN, m_settings.readTimeout)) return -1;
            // The request parser reads its header lines one byte at a time; a buffer saves a system
            // call per byte.
            if (size >= sizeof(m_buffer)) return recvSome(ptr, size);
            ssize_t n = recvSome(m_buffer, sizeof(m_buffer));
            if (n <= 0) return n;
            m_pos = 0;
            m_len = static_cast<size_t>(n);
        }
        size_t n = std::min(size, m_len - m_pos);
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    bool wait(short events, std::chrono::milliseconds limit) const {
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - SteadyClock::now());
        auto timeout = std::min(limit, remaining);
        if (timeout.count() <= 0) return false;
        pollfd p{m_fd, events, 0};
        for (;;) {
            int rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
            if (rc < 0 && errno == EINTR) continue;
            return rc > 0;
        }
    }

    ssize_t recvSome(char* ptr, size_t size) {
        for (;;) {
            ssize_t n = ::recv(m_fd, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        auto* sa = reinterpret_cast<sockaddr*>(&addr);
        if ((remote ? ::getpeername(m_fd, sa, &len) : ::getsockname(m_fd, sa, &len)) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    int m_fd;
    const HttpSettings& m_settings;
    SteadyClock::time_point m_deadline = SteadyClock::now();
    char m_buffer[4096];
    size_t m_pos = 0, m_len = 0;
};

// The library's server with our own connection loop: TCP_NODELAY on every connection, a deadline per
// request, a bounded keep-alive, and prompt exit when the server stops.
class GuardedHttpServer final : public httplib::Server {
public:
    explicit GuardedHttpServer(const HttpSettings& s) : m_settings(s) {}

    // The listener's backlog must hold a burst of connections opened at once.
    void widenBacklog() {
        socket_t fd = svr_sock_;
        if (fd != INVALID_SOCKET) ::listen(fd, 1024);
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        int yes = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        DeadlineStream stream(sock, m_settings);
        bool ok = true;
        for (std::size_t served = 0; served < m_settings.keepAliveMaxRequests; ++served) {
            if (!stream.hasBuffered() && !waitForRequest(sock)) break;
            stream.startRequest();
            bool closed = false;
            t_closeAfterResponse = false;
            bool last = served + 1 == m_settings.keepAliveMaxRequests;
            ok = process_request(stream, last, closed, [](httplib::Request&) {});
            if (!ok || closed || t_closeAfterResponse) break;
        }
        lingeringClose(sock);
        return ok;
    }

    // Idle wait between requests, in short slices so that stop() is not held up by idle connections.
    bool waitForRequest(socket_t sock) const {
        auto until = SteadyClock::now() + m_settings.keepAliveTimeout;
        pollfd p{sock, POLLIN, 0};
        while (svr_sock_ != INVALID_SOCKET) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
            if (left <= 0) return false;
            int rc = ::poll(&p, 1, static_cast<int>(std::min<long>(left, 200)));
            if (rc > 0) return true;
            if (rc < 0 && errno != EINTR) return false;
        }
        return false;
    }

    // Closing with unread bytes would reset the connection and could destroy a refusal the client has
    // not read yet, so stop sending, drain briefly, then close.
    static void lingeringClose(socket_t sock) {
        ::shutdown(sock, SHUT_WR);
        char sink[4096];
        auto until = SteadyClock::now() + std::chrono::milliseconds(500);
        pollfd p{sock, POLLIN, 0};
        std::size_t drained = 0;
        while (drained < (1u << 20) && SteadyClock::now() < until && ::poll(&p, 1, 50) > 0) {
            ssize_t n = ::recv(sock, sink, sizeof(sink), 0);
            if (n <= 0) break;
            drained += static_cast<std::size_t>(n);
        }
        ::close(sock);
    }

    const HttpSettings& m_settings;
};

std::string httpDate(std::int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof(buf), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

const char* statusText(int status) {
    switch (status) {
    case 400:
        return "bad request";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 413:
        return "body too large";
    case 414:
        return "request target too long";
    case 416:
        return "range not satisfiable";
    default:
        return status >= 500 ? "server error" : "refused";
    }
}

std::string regexEscape(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

json describe(const FileInfo& info) {
    return json{{"name", info.name},
                {"version", info.version},
                {"timestamp", isoUtc(info.modifiedMs)},
                {"timestampMs", info.modifiedMs},
                {"size", info.size}};
}

void setFileHeaders(httplib::Response& res, const FileInfo& info) {
    res.set_header("ETag", "\"" + std::to_string(info.version) + "\"");
    res.set_header("X-File-Version", std::to_string(info.version));
    res.set_header("X-File-Timestamp", isoUtc(info.modifiedMs));
    res.set_header("Last-Modified", httpDate(info.modifiedMs));
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(const httplib::Request& req, httplib::Response& res, int status, const std::string& reason) {
    spdlog::warn("refused {} {} from {}: {} ({})", req.method, printable(req.path), req.remote_addr, reason,
                 status);
    reply(res, status, json{{"error", reason}});
    t_closeAfterResponse =
        t_closeAfterResponse || req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
}

void send(httplib::Response& res, const RouteReply& reply) {
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.status = reply.status;
    res.set_content(reply.body.dump(), "application/json");
}

// The file route a request names, from its method and path; nullopt for any other route.
std::optional<std::pair<FileOperation, std::string>> fileRoute(const httplib::Request& req,
                                                               const std::string& endpoint) {
    auto nameAfter = [&](const std::string& start) -> std::optional<std::string> {
        if (req.path.rfind(start, 0) != 0) return std::nullopt;
        return req.path.substr(start.size());
    };
    const bool get = req.method == "GET" || req.method == "HEAD";
    if (auto name = nameAfter(endpoint + "/timestamps/"); name && get)
        return std::pair{FileOperation::Timestamp, *name};
    if (auto name = nameAfter(endpoint + "/files/"); name && (get || req.method == "PUT"))
        return std::pair{get ? FileOperation::Read : FileOperation::Write, *name};
    return std::nullopt;
}

// "v" or W/"v" or v, as sent back from an ETag; nullopt when not a version.
std::optional<std::int64_t> parseVersionTag(std::string text) {
    if (text.rfind("W/", 0) == 0) text.erase(0, 2);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoll(text);
}

} // namespace

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string isoUtc(std::int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[48];
    std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%S", &tm);
    char out[64];
    std::snprintf(out, sizeof(out), "%s.%03dZ", buf, static_cast<int>(ms % 1000));
    return out;
}

struct ResultsServer::Impl {
    Store& store;
    HttpSettings settings;
    Clock clock;
    LoginService login;
    GuardedHttpServer http;
    int port = -1;

    Impl(Store& s, HttpSettings hs, LoginSettings ls, Clock c, LoginService::PasswordCheck check)
        : store(s), settings(std::move(hs)), clock(c ? std::move(c) : Clock(nowMs)),
          login(s, std::move(ls), clock, std::move(check)), http(settings) {
        configure();
    }

    // After the key: a learner token, if one is presented, must be valid; then the file routes ask
    // the access table. Runs before any body is read.
    httplib::Server::HandlerResponse admit(const httplib::Request& req, httplib::Response& res) {
        using Outcome = httplib::Server::HandlerResponse;
        std::optional<LearnerGrant> grant;
        if (req.has_header("Authorization")) {
            static constexpr std::string_view scheme = "Bearer ";
            const std::string value = req.get_header_value("Authorization");
            if (value.rfind(scheme, 0) == 0)
                grant = login.grantFor(std::string_view(value).substr(scheme.size()));
            if (!grant) {
                res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
                refuse(req, res, 401, "learner token unknown or expired");
                return Outcome::Handled;
            }
        }
        auto route = fileRoute(req, settings.endpoint);
        if (!route || !isAllowedFileName(route->second)) return Outcome::Unhandled; // the route answers
        FileAccess access{route->first, route->second, grant ? &*grant : nullptr,
                          req.get_header_value("If-None-Match") == "*", req.has_header("If-Match")};
        if (auto refusal = checkFileAccess(access)) {
            refuse(req, res, refusal->status, refusal->reason);
            return Outcome::Handled;
        }
        return Outcome::Unhandled;
    }

    // Runs a handler body, turning a database failure into 503 so that the client may retry.
    template <class Body> void guarded(const httplib::Request& req, httplib::Response& res, Body&& body) {
        try {
            body();
        } catch (const StoreError& e) {
            spdlog::error("{} {}: store failed: {}", req.method, printable(req.path), e.what());
            reply(res, 503, json{{"error", "store unavailable"}});
            t_closeAfterResponse = t_closeAfterResponse || req.has_header("Content-Length") ||
                                   req.has_header("Transfer-Encoding");
        }
    }

    bool checkName(const httplib::Request& req, httplib::Response& res, std::string& name) {
        name = req.matches[1].str();
        std::string why;
        if (isAllowedFileName(name, &why)) return true;
        refuse(req, res, 400, why);
        return false;
    }

    void configure() {
        const std::string& p = settings.endpoint;
        const std::string base = regexEscape(p);
        const std::string health = p + "/health";

        http.new_task_queue = [n = settings.threads] { return new httplib::ThreadPool(n); };
        http.set_payload_max_length(settings.maxBodyBytes);
        http.set_tcp_nodelay(true);
        // Only the Keep-Alive header the library writes; the connection loop enforces both.
        http.set_keep_alive_max_count(settings.keepAliveMaxRequests);
        http.set_keep_alive_timeout(std::max<time_t>(1, settings.keepAliveTimeout.count() / 1000));
        http.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(settings.readTimeout));
        http.set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(settings.writeTimeout));

        // Every route but the health check needs the key; the check runs before any body is read.
        http.set_pre_routing_handler([this, health](const httplib::Request& req, httplib::Response& res) {
            if (req.path == health) return httplib::Server::HandlerResponse::Unhandled;
            const bool present = req.has_header("X-Access-Key");
            const bool ok =
                settings.accessKey && settings.accessKey->matches(req.get_header_value("X-Access-Key"));
            if (!ok) {
                refuse(req, res, 401, present ? "access key does not match" : "access key missing");
                return httplib::Server::HandlerResponse::Handled;
            }
            auto outcome = httplib::Server::HandlerResponse::Handled;
            guarded(req, res, [&] { outcome = admit(req, res); });
            return outcome;
        });

        http.Post(regexEscape(p + "/login"), [this](const httplib::Request& req, httplib::Response& res) {
            guarded(req, res, [&] { send(res, login.login(req.body, req.remote_addr)); });
        });

        http.Get(regexEscape(health),
                 [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

        http.Get(base + "/timestamps/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name;
            if (!checkName(req, res, name)) return;
            guarded(req, res, [&] {
                auto info = store.stat(name);
                if (!info) return reply(res, 404, json{{"error", "no such file"}, {"name", name}});
                setFileHeaders(res, *info);
                reply(res, 200, describe(*info));
            });
        });

        // GET gives the content; HEAD (answered by the same route without a body) gives only the headers.
        http.Get(base + "/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name;
            if (!checkName(req, res, name)) return;
            guarded(req, res, [&] {
                auto file = store.get(name);
                if (!file) return reply(res, 404, json{{"error", "no such file"}, {"name", name}});
                setFileHeaders(res, file->info);
                res.status = 200;
                res.set_content(std::move(file->content), "application/json");
            });
        });

        http.Put(base + "/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name;
            if (!checkName(req, res, name)) return;
            WriteCondition condition = WriteCondition::always();
            if (req.has_header("If-Match")) {
                auto v = parseVersionTag(req.get_header_value("If-Match"));
                if (!v) return refuse(req, res, 400, "If-Match is not a version tag");
                condition = WriteCondition::matchVersion(*v);
            } else if (req.has_header("If-None-Match")) {
                if (req.get_header_value("If-None-Match") != "*")
                    return refuse(req, res, 400, "If-None-Match must be *");
                condition = WriteCondition::mustNotExist();
            }
            if (auto problem = checkFileContent(name, req.body); !problem.empty())
                return refuse(req, res, 422, "content: " + problem);
            guarded(req, res, [&] {
                auto result = store.write(name, req.body, condition, clock());
                if (result.outcome == WriteOutcome::Conflict) {
                    spdlog::info("stale upload of {} refused (wanted {}, have {})", name,
                                 condition.kind == WriteCondition::Kind::MatchVersion
                                     ? std::to_string(condition.version)
                                     : std::string("none"),
                                 result.info ? std::to_string(result.info->version) : std::string("none"));
                    json body{{"error", "version conflict"}, {"name", name}};
                    if (result.info) {
                        setFileHeaders(res, *result.info);
                        body["current"] = describe(*result.info);
                    }
                    return reply(res, 412, body);
                }
                setFileHeaders(res, *result.info);
                spdlog::info("stored {} version {} ({} bytes)", name, result.info->version,
                             result.info->size);
                reply(res, result.outcome == WriteOutcome::Created ? 201 : 200, describe(*result.info));
            });
        });

        http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 413) {
                spdlog::warn("refused {} {} from {}: body larger than the limit (413)", req.method,
                             printable(req.path), req.remote_addr);
                t_closeAfterResponse = true;
            }
            if (res.status >= 400) reply(res, res.status, json{{"error", statusText(res.status)}});
        });

        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            spdlog::debug("{} {} {} {}", req.remote_addr, req.method, printable(req.path), res.status);
        });
    }
};

ResultsServer::ResultsServer(Store& store, HttpSettings settings, LoginSettings login, Clock clock,
                             LoginService::PasswordCheck check)
    : m_impl(std::make_unique<Impl>(store, std::move(settings), std::move(login), std::move(clock),
                                    std::move(check))) {}

ResultsServer::~ResultsServer() { stop(); }

bool ResultsServer::bind() {
    const auto& s = m_impl->settings;
    if (s.port == 0) {
        m_impl->port = m_impl->http.bind_to_any_port(s.listen);
    } else {
        m_impl->port = m_impl->http.bind_to_port(s.listen, s.port) ? s.port : -1;
    }
    if (m_impl->port < 0) {
        spdlog::error("cannot listen on {}:{}", s.listen, s.port);
        return false;
    }
    m_impl->http.widenBacklog();
    return true;
}

int ResultsServer::port() const { return m_impl->port; }

bool ResultsServer::run() { return m_impl->http.listen_after_bind(); }

bool ResultsServer::running() const { return m_impl->http.is_running(); }

void ResultsServer::stop() { m_impl->http.stop(); }

} // namespace server
