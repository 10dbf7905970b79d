// The HTTP layer: Boost.Beast on Asio. A few I/O threads, each running its own io_context, own the
// sockets and never wait for the store; store work and password checks run on their own thread pools
// and post their answer back. Every bound is enforced here, by construction:
// - a request's head (request line and fields) is read into a buffer of fixed size; past
//   maxHeaderBytes the answer is 431 and the connection closes;
// - a body is read only after the head passed every check (key, token, route, name, access), and only
//   when its declared length fits maxBodyBytes (413 at once otherwise); chunked bodies count against the
//   same limit as they arrive;
// - each read waits at most readTimeout, the whole request at most requestDeadline from its first byte,
//   a response write at most writeTimeout, an idle keep-alive connection at most keepAliveTimeout;
// - at most maxConnections are open; the next is answered 503 and closed.
#include "server/http_server.h"

#include "api.h"
#include "server/names.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <ctime>
#include <list>
#include <mutex>
#include <sched.h>
#include <spdlog/spdlog.h>
#include <thread>

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using boost::system::error_code;

// Room in a connection's read buffer beyond the head: body bytes pass through it on their way into
// the request body.
constexpr std::size_t bodyReadRoom = 16 * 1024;
// After a refusal that left a body unread, so much of it is read and dropped before the connection
// closes, so that the refusal is not lost to a reset.
constexpr std::size_t lingerBytes = 256 * 1024;
constexpr std::chrono::milliseconds lingerTime{500};
// Connections refused past the cap that are still being told so; beyond this they are just closed.
constexpr std::size_t maxRefusing = 256;

std::size_t coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

class Connection;

// One io_context and the thread that runs it.
struct Shard {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
};

// What every connection of one server shares.
struct Shared {
    Shared(const HttpSettings& s, api::Api& a, asio::thread_pool& store, asio::thread_pool& login)
        : settings(s), api(a), storePool(store), loginPool(login) {}

    const HttpSettings& settings;
    api::Api& api;
    asio::thread_pool& storePool;
    asio::thread_pool& loginPool;
    std::atomic<std::size_t> open{0};
    std::atomic<std::size_t> refusing{0};
    std::atomic<bool> stopping{false};
    std::mutex registryMutex;
    std::list<std::weak_ptr<Connection>> registry;
};

// One TCP connection: reads requests one after the other, answers each, and closes when a bound is
// reached, the client asks, or the server stops. Every member is touched on its io_context's thread
// only, except while a pool job runs for it (then the connection has no operation pending).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, Shared& shared)
        : m_stream(std::move(socket)), m_shared(shared),
          m_buffer(shared.settings.maxHeaderBytes + bodyReadRoom) {
        ++m_shared.open;
    }

    ~Connection() {
        --m_shared.open;
        std::lock_guard lock(m_shared.registryMutex);
        if (m_registered) m_shared.registry.erase(m_registration);
    }

    asio::any_io_executor executor() { return m_stream.get_executor(); }

    void start() {
        {
            std::lock_guard lock(m_shared.registryMutex);
            m_registration = m_shared.registry.insert(m_shared.registry.end(), weak_from_this());
            m_registered = true;
        }
        error_code ec;
        m_stream.socket().set_option(tcp::no_delay(true), ec);
        auto peer = m_stream.socket().remote_endpoint(ec);
        m_peer = ec ? std::string("unknown") : peer.address().to_string();
        waitForRequest();
    }

    // Runs on the connection's own thread when the server stops: a connection between requests or
    // part-way through a request's head goes now; one whose request was read whole is answered first.
    void stopSoft() {
        if (m_state == State::Idle || m_state == State::Head) m_stream.socket().close();
    }

private:
    enum class State { Idle, Head, Working, Body, Writing, Closing };

    const HttpSettings& settings() const { return m_shared.settings; }

    // The wait allowed for the next read: the read timeout, cut short by the request's deadline.
    SteadyClock::duration readBudget() const {
        return std::min<SteadyClock::duration>(settings().readTimeout, m_deadline - SteadyClock::now());
    }

    void waitForRequest() {
        m_parser.reset();
        m_response.reset();
        if (m_buffer.size() > 0) return beginRequest(); // pipelined: the next request is already here
        if (m_shared.stopping) return close();
        m_state = State::Idle;
        m_stream.expires_after(settings().keepAliveTimeout);
        const auto room = std::min<std::size_t>(4096, m_buffer.max_size() - m_buffer.size());
        m_stream.async_read_some(m_buffer.prepare(room),
                                 [self = shared_from_this()](error_code ec, std::size_t n) {
                                     if (ec) return self->close();
                                     self->m_buffer.commit(n);
                                     self->beginRequest();
                                 });
    }

    void beginRequest() {
        m_state = State::Head;
        m_deadline = SteadyClock::now() + settings().requestDeadline;
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(settings().maxHeaderBytes));
        // The body limit is checked by hand once the head has passed its checks (a 401 comes before a 413).
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        readHead();
    }

    void readHead() {
        if (m_parser->is_header_done()) return onHead();
        const auto budget = readBudget();
        if (budget <= SteadyClock::duration::zero()) return close();
        m_stream.expires_after(budget);
        http::async_read_some(m_stream, m_buffer, *m_parser,
                              [self = shared_from_this()](error_code ec, std::size_t) {
                                  if (ec) return self->readFailed(ec);
                                  self->readHead();
                              });
    }

    // A failed read: a bound or a malformed message gets its answer; a time-out or a peer that went
    // away just ends the connection.
    void readFailed(error_code ec) {
        const bool headDone = m_parser && m_parser->is_header_done();
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(431,
                          "request head larger than " + std::to_string(settings().maxHeaderBytes) + " bytes");
        if (ec == http::error::body_limit)
            return refuse(413, "body larger than " + std::to_string(settings().maxBodyBytes) + " bytes");
        if (ec.category() == make_error_code(http::error::end_of_stream).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return refuse(400, std::string("malformed request: ") + ec.message());
        if (ec == beast::error::timeout)
            spdlog::info("dropped a request from {} at its deadline ({})", m_peer,
                         headDone ? "body" : "head");
        close();
    }

    void refuse(int status, const std::string& reason) {
        api::Client client{m_peer};
        std::string method, target;
        unsigned version = 11;
        if (m_parser && m_parser->is_header_done()) {
            const auto& head = m_parser->get();
            method.assign(head.method_string().data(), head.method_string().size());
            target.assign(head.target().data(), head.target().size());
            version = head.version();
            client = m_client;
        }
        send(api::Api::refusal(version, status, reason, client, method, target), true);
    }

    // The client's address for this request: the peer's, or what a trusted proxy says it is.
    api::Client clientOf(const api::Request& head) const {
        for (const auto& proxy : settings().trustedProxies) {
            if (proxy != m_peer) continue;
            auto it = head.find("X-Real-IP");
            if (it == head.end()) break;
            error_code ec;
            auto address = asio::ip::make_address(std::string(it->value().data(), it->value().size()), ec);
            if (!ec) return {address.to_string()};
            break;
        }
        return {m_peer};
    }

    void onHead() {
        m_state = State::Working;
        const auto& head = m_parser->get();
        m_client = clientOf(head);
        if (!api::Api::needsStore(head)) return admitted(m_shared.api.admit(head, m_client, m_admission));
        // A learner token is looked up in the store: not on this thread.
        asio::post(m_shared.storePool, [self = shared_from_this(),
                                        work = asio::make_work_guard(m_stream.get_executor())]() mutable {
            auto refusal = self->admitSafely();
            auto executor = work.get_executor();
            asio::post(executor, [self = std::move(self), refusal = std::move(refusal)]() mutable {
                self->admitted(std::move(refusal));
            });
        });
    }

    std::optional<api::Response> admitSafely() {
        try {
            return m_shared.api.admit(m_parser->get(), m_client, m_admission);
        } catch (const std::exception& e) {
            spdlog::error("request from {}: {}", m_client.address, e.what());
            return api::Api::refusal(m_parser->get().version(), 500, "server error", m_client);
        }
    }

    bool bodyPending() const { return m_parser && !m_parser->is_done(); }

    void admitted(std::optional<api::Response> refusal) {
        if (refusal) return send(std::move(*refusal), bodyPending());
        auto& head = m_parser->get();
        if (auto length = m_parser->content_length(); length && *length > settings().maxBodyBytes)
            return refuse(413, "body of " + std::to_string(*length) + " bytes declared, more than " +
                                   std::to_string(settings().maxBodyBytes));
        m_parser->body_limit(settings().maxBodyBytes);
        m_parser->eager(true);
        m_state = State::Body;
        auto expect = head.find(http::field::expect);
        if (bodyPending() && expect != head.end() && head.version() >= 11 &&
            beast::iequals(expect->value(), "100-continue")) {
            static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(settings().writeTimeout);
            return asio::async_write(m_stream, asio::buffer(goOn),
                                     [self = shared_from_this()](error_code ec, std::size_t) {
                                         if (ec) return self->close();
                                         self->readBody();
                                     });
        }
        readBody();
    }

    void readBody() {
        if (m_parser->is_done()) return dispatch();
        const auto budget = readBudget();
        if (budget <= SteadyClock::duration::zero()) return close();
        m_stream.expires_after(budget);
        http::async_read_some(m_stream, m_buffer, *m_parser,
                              [self = shared_from_this()](error_code ec, std::size_t) {
                                  if (ec) return self->readFailed(ec);
                                  self->readBody();
                              });
    }

    // The whole request is here: its work runs on a pool, the answer comes back to this thread.
    void dispatch() {
        m_state = State::Working;
        m_request = m_parser->release();
        m_parser.reset();
        const auto route = m_admission.route;
        if (route == api::Route::Health || route == api::Route::NotFound)
            return send(m_shared.api.handle(m_request, m_client, m_admission), false);
        auto& pool = route == api::Route::Login ? m_shared.loginPool : m_shared.storePool;
        asio::post(pool, [self = shared_from_this(),
                          work = asio::make_work_guard(m_stream.get_executor())]() mutable {
            auto response = self->handleSafely();
            auto executor = work.get_executor();
            asio::post(executor, [self = std::move(self), response = std::move(response)]() mutable {
                self->send(std::move(response), false);
            });
        });
    }

    api::Response handleSafely() {
        try {
            return m_shared.api.handle(m_request, m_client, m_admission);
        } catch (const std::exception& e) {
            spdlog::error("{} from {}: {}", std::string(m_request.method_string()), m_client.address,
                          e.what());
            return api::Api::refusal(m_request.version(), 500, "server error", m_client);
        }
    }

    // `unreadBody`: the request's body (or part of it) is still on the wire, so the connection closes.
    void send(api::Response response, bool unreadBody) {
        const bool head =
            m_parser ? m_parser->get().method() == http::verb::head : m_request.method() == http::verb::head;
        const bool clientKeepsAlive = m_parser ? m_parser->get().keep_alive() : m_request.keep_alive();
        ++m_served;
        m_closeAfter = unreadBody || !clientKeepsAlive || m_served >= settings().keepAliveMaxRequests ||
                       m_shared.stopping || m_state == State::Head;
        m_lingerAfter = unreadBody || m_state == State::Head;
        spdlog::debug("{} {} {}", m_client.address.empty() ? m_peer : m_client.address,
                      std::string(m_parser ? m_parser->get().target() : m_request.target()),
                      response.result_int());
        response.keep_alive(!m_closeAfter);
        m_response = std::move(response);
        m_state = State::Writing;
        m_stream.expires_after(settings().writeTimeout);
        auto done = [self = shared_from_this()](error_code ec, std::size_t) { self->written(ec); };
        if (head) {
            m_headSerializer.emplace(*m_response);
            http::async_write_header(m_stream, *m_headSerializer, std::move(done));
        } else {
            http::async_write(m_stream, *m_response, std::move(done));
        }
    }

    void written(error_code ec) {
        m_headSerializer.reset();
        m_response.reset();
        m_request = {};
        if (ec) return close();
        if (m_closeAfter) return closeGracefully(m_lingerAfter);
        waitForRequest();
    }

    // Stops sending; with `linger`, reads and drops what the client is still sending for a moment, so
    // that the answer reaches it instead of a reset.
    void closeGracefully(bool linger) {
        m_state = State::Closing;
        error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (!linger) return close();
        m_buffer.clear();
        m_lingerUntil = SteadyClock::now() + lingerTime;
        drain();
    }

    void drain() {
        const auto left = m_lingerUntil - SteadyClock::now();
        if (m_drained >= lingerBytes || left <= SteadyClock::duration::zero()) return close();
        m_stream.expires_after(left);
        m_stream.async_read_some(m_buffer.prepare(std::min<std::size_t>(4096, m_buffer.max_size())),
                                 [self = shared_from_this()](error_code ec, std::size_t n) {
                                     if (ec) return self->close();
                                     self->m_drained += n;
                                     self->drain();
                                 });
    }

    void close() {
        m_state = State::Closing;
        error_code ec;
        m_stream.socket().close(ec);
    }

    beast::tcp_stream m_stream;
    Shared& m_shared;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    api::Request m_request;
    std::optional<api::Response> m_response;
    std::optional<http::response_serializer<http::string_body>> m_headSerializer;
    api::Admission m_admission;
    api::Client m_client;
    std::string m_peer;
    State m_state = State::Idle;
    SteadyClock::time_point m_deadline{};
    SteadyClock::time_point m_lingerUntil{};
    std::size_t m_served = 0, m_drained = 0;
    bool m_closeAfter = false, m_lingerAfter = false;
    bool m_registered = false;
    std::list<std::weak_ptr<Connection>>::iterator m_registration;
};

// Tells a connection past the cap so and closes it; holds nothing else.
void refuseConnection(tcp::socket socket, Shared& shared) {
    static const std::string answer = [] {
        const std::string body = R"({"error":"too many connections; try again later"})";
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 1\r\n"
               "Connection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }();
    if (shared.refusing >= maxRefusing) return;
    ++shared.refusing;
    struct Refused : std::enable_shared_from_this<Refused> {
        beast::tcp_stream stream;
        Shared& shared;
        char sink[1024];
        Refused(tcp::socket s, Shared& sh) : stream(std::move(s)), shared(sh) {}
        ~Refused() { --shared.refusing; }
        void run() {
            stream.expires_after(std::chrono::seconds(1));
            asio::async_write(stream, asio::buffer(answer),
                              [self = shared_from_this()](error_code ec, std::size_t) {
                                  if (ec) return;
                                  self->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
                                  self->stream.async_read_some(asio::buffer(self->sink),
                                                               [self](error_code, std::size_t) {});
                              });
        }
    };
    auto refused = std::make_shared<Refused>(std::move(socket), shared);
    refused->run();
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
    api::Api api;
    asio::thread_pool storePool;
    asio::thread_pool loginPool;
    Shared shared;
    // After the pools and the shared state: connections left in an io_context when it is destroyed
    // still use them.
    std::vector<std::unique_ptr<Shard>> shards;
    std::optional<tcp::acceptor> acceptor;
    asio::steady_timer acceptRetry;
    std::size_t nextShard = 0;
    std::atomic<bool> accepting{false};
    std::atomic<bool> stopRequested{false};
    std::mutex stopMutex;
    int port = -1;
    SteadyClock::time_point lastCapLog{};
    std::size_t refusedSinceLog = 0;

    Impl(Store& s, HttpSettings hs, LoginSettings ls, Clock c, LoginService::PasswordCheck check)
        : store(s), settings(std::move(hs)), clock(c ? std::move(c) : Clock(nowMs)),
          login(s, ls, clock, std::move(check)), api(s, settings, login, clock),
          storePool(settings.storeThreads), loginPool(std::clamp<std::size_t>(ls.parallelChecks, 1, 64)),
          shared(settings, api, storePool, loginPool), shards(makeShards(settings)),
          acceptRetry(shards.front()->io) {}

    ~Impl() {
        // Jobs still queued hold connections and work of the io_contexts below: let them finish first.
        storePool.join();
        loginPool.join();
    }

    static std::vector<std::unique_ptr<Shard>> makeShards(const HttpSettings& s) {
        std::size_t n = s.ioThreads ? s.ioThreads : std::min<std::size_t>(8, coresAvailable());
        std::vector<std::unique_ptr<Shard>> out;
        for (std::size_t i = 0; i < std::max<std::size_t>(1, n); ++i)
            out.push_back(std::make_unique<Shard>());
        return out;
    }

    void accept() {
        auto& target = shards[nextShard++ % shards.size()]->io;
        acceptor->async_accept(target, [this](error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (ec) {
                // Out of file descriptors or the like: try again shortly rather than spin.
                spdlog::warn("accept failed: {}", ec.message());
                acceptRetry.expires_after(std::chrono::milliseconds(50));
                acceptRetry.async_wait([this](error_code e) {
                    if (!e && acceptor->is_open()) accept();
                });
                return;
            }
            if (shared.open >= settings.maxConnections) {
                noteRefusedConnection();
                refuseConnection(std::move(socket), shared);
            } else {
                auto connection = std::make_shared<Connection>(std::move(socket), shared);
                // The socket belongs to another shard's io_context: start it there.
                asio::post(connection->executor(), [connection] { connection->start(); });
            }
            accept();
        });
    }

    // Past the cap a flood of connections would flood the log: one line a second at most.
    void noteRefusedConnection() {
        ++refusedSinceLog;
        const auto now = SteadyClock::now();
        if (now - lastCapLog < std::chrono::seconds(1)) return;
        spdlog::warn("refused {} connection(s): {} open, the limit (503)", refusedSinceLog,
                     settings.maxConnections);
        refusedSinceLog = 0;
        lastCapLog = now;
    }

    void stop() {
        std::lock_guard lock(stopMutex);
        if (stopRequested.exchange(true)) return;
        shared.stopping = true;
        asio::post(shards.front()->io, [this] {
            error_code ec;
            if (acceptor) acceptor->close(ec);
            acceptRetry.cancel();
        });
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard registry(shared.registryMutex);
            for (auto& weak : shared.registry)
                if (auto c = weak.lock()) open.push_back(std::move(c));
        }
        for (auto& c : open) asio::post(c->executor(), [c] { c->stopSoft(); });
        for (auto& shard : shards) shard->work.reset();
    }
};

ResultsServer::ResultsServer(Store& store, HttpSettings settings, LoginSettings login, Clock clock,
                             LoginService::PasswordCheck check)
    : m_impl(std::make_unique<Impl>(store, std::move(settings), std::move(login), std::move(clock),
                                    std::move(check))) {}

ResultsServer::~ResultsServer() { stop(); }

bool ResultsServer::bind() {
    auto& impl = *m_impl;
    const auto& s = impl.settings;
    auto& io = impl.shards.front()->io;
    error_code ec;
    tcp::resolver resolver(io);
    auto found = resolver.resolve(s.listen, std::to_string(s.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (!ec && found.empty()) ec = asio::error::host_not_found;
    if (!ec) {
        const tcp::endpoint endpoint = *found.begin();
        impl.acceptor.emplace(io);
        impl.acceptor->open(endpoint.protocol(), ec);
        if (!ec) impl.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) impl.acceptor->bind(endpoint, ec);
        // The backlog must hold a burst of connections opened at once.
        if (!ec) impl.acceptor->listen(1024, ec);
        if (!ec) impl.port = impl.acceptor->local_endpoint(ec).port();
    }
    if (ec) {
        impl.acceptor.reset();
        spdlog::error("cannot listen on {}:{}: {}", s.listen, s.port, ec.message());
        return false;
    }
    return true;
}

int ResultsServer::port() const { return m_impl->port; }

bool ResultsServer::run() {
    auto& impl = *m_impl;
    if (!impl.acceptor) return false;
    if (impl.stopRequested) return true;
    auto runShard = [](Shard& shard) {
        for (;;) {
            try {
                shard.io.run();
                return;
            } catch (const std::exception& e) {
                spdlog::error("HTTP layer: {}", e.what());
            }
        }
    };
    asio::post(impl.shards.front()->io, [&impl] {
        impl.accepting = true;
        impl.accept();
    });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl.shards.size(); ++i)
        threads.emplace_back([&, i] { runShard(*impl.shards[i]); });
    runShard(*impl.shards.front());
    for (auto& t : threads) t.join();
    impl.accepting = false;
    return true;
}

bool ResultsServer::running() const { return m_impl->accepting; }

void ResultsServer::stop() { m_impl->stop(); }

} // namespace server
