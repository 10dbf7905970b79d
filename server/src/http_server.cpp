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
// Deadlines are checked by one timer per I/O thread (Shard::tick), not a timer per read.
#include "server/http_server.h"

#include "api.h"
#include "server/names.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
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

// One io_context, the thread that runs it, and its connections, whose deadlines one timer checks
// (a timer per read would cost a system call each time the earliest deadline moves).
struct Shard {
    static constexpr std::chrono::milliseconds tick{25};

    // Before the io_context: connections still in it when it is destroyed leave this list then.
    std::list<Connection*> connections; // touched on this shard's thread only
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    asio::steady_timer sweeper{io};
    bool stopping = false;

    // Checks every connection's deadline each tick, and once stopping ends the shard with its last
    // connection (every handler here belongs to a connection of the list).
    void sweep();
    void stopConnections();
};

// What every connection of one server shares.
struct Shared {
    Shared(const HttpSettings& s, api::Api& a, asio::thread_pool& store, asio::thread_pool& login, bool quick)
        : settings(s), api(a), storePool(store), loginPool(login), quickReads(quick) {}

    const HttpSettings& settings;
    api::Api& api;
    asio::thread_pool& storePool;
    asio::thread_pool& loginPool;
    const bool quickReads; // the store's reads may run on the I/O threads
    std::atomic<std::size_t> open{0};
    std::atomic<std::size_t> refusing{0};
    std::atomic<bool> stopping{false};
};

// One TCP connection: reads requests one after the other, answers each, and closes when a bound is
// reached, the client asks, or the server stops. Every member is touched on its shard's thread only,
// except while a pool job runs for it (then the connection has no operation pending).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // `refused`: past the connection cap; the connection is told so and closed.
    Connection(tcp::socket socket, Shared& shared, Shard& shard, bool refused)
        : m_socket(std::move(socket)), m_shared(shared), m_shard(shard), m_refused(refused),
          m_buffer(shared.settings.maxHeaderBytes + bodyReadRoom) {
        ++(refused ? m_shared.refusing : m_shared.open);
    }

    ~Connection() {
        --(m_refused ? m_shared.refusing : m_shared.open);
        if (m_registered) m_shard.connections.erase(m_registration);
    }

    void start() {
        m_registration = m_shard.connections.insert(m_shard.connections.end(), this);
        m_registered = true;
        error_code ec;
        m_socket.set_option(tcp::no_delay(true), ec);
        auto peer = m_socket.remote_endpoint(ec);
        m_peer = ec ? std::string("unknown") : peer.address().to_string();
        m_client = {m_peer};
        if (m_refused) {
            auto r = api::Response{http::status::service_unavailable, 11};
            r.set(http::field::content_type, "application/json");
            r.set(http::field::retry_after, "1");
            r.body() = R"({"error":"too many connections; try again later"})";
            r.prepare_payload();
            m_state = State::Head; // as if refused while reading: close and linger after the answer
            return send(std::move(r), true);
        }
        waitForRequest();
    }

    // From the shard's timer: ends the connection when its current wait has run out.
    void checkDeadline(SteadyClock::time_point now) {
        if (m_expiry > now || !m_socket.is_open()) return;
        if (m_state == State::Head || m_state == State::Body)
            spdlog::info("dropped a request from {} at its deadline ({})", m_peer,
                         m_state == State::Head ? "head" : "body");
        close();
    }

    // When the server stops: a connection between requests or part-way through a request's head goes
    // now; one whose request was read whole is answered first.
    void stopSoft() {
        if (m_state == State::Idle || m_state == State::Head) close();
    }

private:
    enum class State { Idle, Head, Working, Body, Writing, Closing };

    const HttpSettings& settings() const { return m_shared.settings; }

    // The next read may wait the read timeout, cut short by the request's deadline.
    void expectRead() { m_expiry = std::min(SteadyClock::now() + settings().readTimeout, m_deadline); }
    void expectNothing() { m_expiry = SteadyClock::time_point::max(); }

    void waitForRequest() {
        m_parser.reset();
        m_response.reset();
        if (m_buffer.size() > 0) return beginRequest(); // pipelined: the next request is already here
        if (m_shared.stopping) return close();
        m_state = State::Idle;
        m_expiry = SteadyClock::now() + settings().keepAliveTimeout;
        const auto room = std::min<std::size_t>(4096, m_buffer.max_size() - m_buffer.size());
        m_socket.async_read_some(m_buffer.prepare(room),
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
        parseMore(&Connection::readHead);
    }

    // One more read into the parser within the read budget, then `next` (or the answer to a failure).
    void parseMore(void (Connection::*next)()) {
        expectRead();
        http::async_read_some(m_socket, m_buffer, *m_parser,
                              [self = shared_from_this(), next](error_code ec, std::size_t) {
                                  if (ec) return self->readFailed(ec);
                                  ((*self).*next)();
                              });
    }

    // A failed read: a bound or a malformed message gets its answer; a time-out or a peer that went
    // away just ends the connection.
    void readFailed(error_code ec) {
        if (m_state == State::Closing) return;
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(431,
                          "request head larger than " + std::to_string(settings().maxHeaderBytes) + " bytes");
        if (ec == http::error::body_limit)
            return refuse(413, "body larger than " + std::to_string(settings().maxBodyBytes) + " bytes");
        if (ec.category() == make_error_code(http::error::end_of_stream).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return refuse(400, std::string("malformed request: ") + ec.message());
        close();
    }

    void refuse(int status, const std::string& reason) {
        std::string method, target;
        unsigned version = 11;
        if (m_parser && m_parser->is_header_done()) {
            const auto& head = m_parser->get();
            method.assign(head.method_string().data(), head.method_string().size());
            target.assign(head.target().data(), head.target().size());
            version = head.version();
        }
        send(api::Api::refusal(version, status, reason, m_client, method, target), true);
    }

    // The client's address for this request: the peer's, or what a trusted proxy says it is.
    // A trusted proxy also tells whether the client reached it over TLS.
    api::Client clientOf(const api::Request& head) const {
        for (const auto& proxy : settings().trustedProxies) {
            if (proxy != m_peer) continue;
            auto proto = head.find("X-Forwarded-Proto");
            const bool tls = proto != head.end() && beast::iequals(proto->value(), "https");
            auto it = head.find("X-Real-IP");
            if (it == head.end()) return {m_peer, tls};
            error_code ec;
            auto address = asio::ip::make_address(std::string(it->value().data(), it->value().size()), ec);
            return {ec ? m_peer : address.to_string(), tls};
        }
        return {m_peer, false};
    }

    // Runs `work` on `pool` (or here when `here`) and hands its result to `then` on this thread. The
    // shard keeps running meanwhile: the connection stays in its list, and the list keeps the sweep
    // timer going.
    template <class Work, class Then> void offload(bool here, asio::thread_pool& pool, Work work, Then then) {
        if (here) return then(work());
        expectNothing();
        asio::post(pool, [self = shared_from_this(), work = std::move(work), then = std::move(then),
                          home = m_shard.io.get_executor()]() mutable {
            auto result = work();
            asio::post(home, [self = std::move(self), result = std::move(result),
                              then = std::move(then)]() mutable { then(std::move(result)); });
        });
    }

    void onHead() {
        m_state = State::Working;
        const auto& head = m_parser->get();
        m_client = clientOf(head);
        // A learner token is looked up in the store.
        const bool here = !m_shared.api.needsStore(head) || m_shared.quickReads;
        offload(
            here, m_shared.storePool, [this] { return admitSafely(); },
            [this](std::optional<api::Response> refusal) { admitted(std::move(refusal)); });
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
            m_expiry = SteadyClock::now() + settings().writeTimeout;
            return asio::async_write(m_socket, asio::buffer(goOn),
                                     [self = shared_from_this()](error_code ec, std::size_t) {
                                         if (ec) return self->close();
                                         self->readBody();
                                     });
        }
        readBody();
    }

    void readBody() {
        if (m_parser->is_done()) return dispatch();
        parseMore(&Connection::readBody);
    }

    // The whole request is here: its work runs on a pool (or here for a quick read), the answer is
    // written from this thread.
    void dispatch() {
        m_state = State::Working;
        m_request = m_parser->release();
        m_parser.reset();
        const auto route = m_admission.route;
        const bool here =
            route == api::Route::Health || route == api::Route::NotFound ||
            (m_shared.quickReads && (route == api::Route::Timestamp || route == api::Route::Read));
        offload(
            here, api::checksPassword(route) ? m_shared.loginPool : m_shared.storePool,
            [this] { return handleSafely(); },
            [this](api::Response response) { send(std::move(response), false); });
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
        const api::Request& request = m_parser ? m_parser->get() : m_request;
        const bool head = request.method() == http::verb::head;
        ++m_served;
        m_closeAfter = unreadBody || !request.keep_alive() || m_served >= settings().keepAliveMaxRequests ||
                       m_shared.stopping || m_state == State::Head;
        m_lingerAfter = unreadBody || m_state == State::Head;
        if (spdlog::should_log(spdlog::level::debug))
            spdlog::debug("{} {} {} {}", m_client.address, std::string(request.method_string()),
                          printable(std::string(request.target())), response.result_int());
        response.keep_alive(!m_closeAfter);
        m_response = std::move(response);
        m_state = State::Writing;
        m_expiry = SteadyClock::now() + settings().writeTimeout;
        auto done = [self = shared_from_this()](error_code ec, std::size_t) { self->written(ec); };
        if (head) {
            m_headSerializer.emplace(*m_response);
            http::async_write_header(m_socket, *m_headSerializer, std::move(done));
        } else {
            http::async_write(m_socket, *m_response, std::move(done));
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
        m_socket.shutdown(tcp::socket::shutdown_send, ec);
        if (!linger) return close();
        m_buffer.clear();
        m_expiry = SteadyClock::now() + lingerTime;
        drain();
    }

    void drain() {
        if (m_drained >= lingerBytes) return close();
        m_socket.async_read_some(m_buffer.prepare(std::min<std::size_t>(4096, m_buffer.max_size())),
                                 [self = shared_from_this()](error_code ec, std::size_t n) {
                                     if (ec) return self->close();
                                     self->m_drained += n;
                                     self->drain();
                                 });
    }

    void close() {
        m_state = State::Closing;
        expectNothing();
        error_code ec;
        m_socket.close(ec);
    }

    tcp::socket m_socket;
    Shared& m_shared;
    Shard& m_shard;
    const bool m_refused;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    api::Request m_request;
    std::optional<api::Response> m_response;
    std::optional<http::response_serializer<http::string_body>> m_headSerializer;
    api::Admission m_admission;
    api::Client m_client;
    std::string m_peer;
    State m_state = State::Idle;
    SteadyClock::time_point m_deadline{}, m_expiry = SteadyClock::time_point::max();
    std::size_t m_served = 0, m_drained = 0;
    bool m_closeAfter = false, m_lingerAfter = false;
    bool m_registered = false;
    std::list<Connection*>::iterator m_registration;
};

void Shard::sweep() {
    if (stopping && connections.empty()) return io.stop();
    sweeper.expires_after(tick);
    sweeper.async_wait([this](error_code ec) {
        if (ec) return;
        const auto now = SteadyClock::now();
        // A connection may end (and leave the list) while it is checked: step on first.
        for (auto it = connections.begin(); it != connections.end();) {
            auto* c = *it++;
            c->checkDeadline(now);
            if (stopping) c->stopSoft();
        }
        sweep();
    });
}

void Shard::stopConnections() {
    stopping = true;
    for (auto it = connections.begin(); it != connections.end();) {
        auto* c = *it++;
        c->stopSoft();
    }
}

} // namespace

struct ResultsServer::Impl {
    Store& store;
    HttpSettings settings;
    DashboardSettings dashboard;
    XapiSettings xapi;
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

    Impl(Store& s, HttpSettings hs, LoginSettings ls, Clock c, LoginService::PasswordCheck check,
         DashboardSettings ds, XapiSettings xs)
        : store(s), settings(std::move(hs)), dashboard(std::move(ds)), xapi(std::move(xs)),
          clock(c ? std::move(c) : Clock(nowMs)), login(s, ls, clock, std::move(check)),
          api(s, settings, login, clock, dashboard, xapi), storePool(settings.storeThreads),
          loginPool(std::clamp<std::size_t>(ls.parallelChecks, 1, 64)),
          shared(settings, api, storePool, loginPool, s.quickReads()), shards(makeShards(settings)),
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
        auto& shard = *shards[nextShard++ % shards.size()];
        acceptor->async_accept(shard.io, [this, &shard](error_code ec, tcp::socket socket) {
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
            const bool refused = shared.open >= settings.maxConnections;
            if (refused) noteRefusedConnection();
            // Past the cap a connection is told so, unless too many are being told already.
            if (!refused || shared.refusing < maxRefusing) {
                auto connection = std::make_shared<Connection>(std::move(socket), shared, shard, refused);
                // The socket belongs to that shard's io_context: start it there.
                asio::post(shard.io, [connection] { connection->start(); });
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
        for (auto& shard : shards) {
            asio::post(shard->io, [s = shard.get()] { s->stopConnections(); });
            shard->work.reset();
        }
    }
};

ResultsServer::ResultsServer(Store& store, HttpSettings settings, LoginSettings login, Clock clock,
                             LoginService::PasswordCheck check, DashboardSettings dashboard,
                             XapiSettings xapi)
    : m_impl(std::make_unique<Impl>(store, std::move(settings), std::move(login), std::move(clock),
                                    std::move(check), std::move(dashboard), std::move(xapi))) {}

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
    for (auto& shard : impl.shards) asio::post(shard->io, [s = shard.get()] { s->sweep(); });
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
