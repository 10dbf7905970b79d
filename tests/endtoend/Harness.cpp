/*
 * Runs the game against a real server process, with a proxy between them that can spoil the
 * traffic. The server is a forked child that picks its own port, which is read back from its log;
 * the proxy needs that port, so the server has to be up first. The proxy serves each connection on
 * its own thread: it reads one request, forwards it and relays the answer, or applies the fault
 * set at that moment. playGame() plays a scripted run to its end and collects the log and
 * transcript through callbacks.
 */
#include "Harness.h"

#include "InputScript.h"
#include "assessment/VR_multichoice.h"
#include "common/LearnerUsers.h"
#include "common/Loopback.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "engine/level/Level.h"
#include "engine/ui/Ui.h"
#include "flow/endGame.h"
#include "flow/exitToMenu.h"
#include "flow/gameController.h"
#include "results/gameData.h"
#include "server/records.h"
#include "server/store.h"
#include "timeline/hangonForSeconds.h"
#include "timeline/timeLineController.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace endtoend {

namespace {

// send() may take only part of the buffer, so the loop goes on from `done`. MSG_NOSIGNAL makes a
// closed peer an error return; without it SIGPIPE would end the whole test process.
bool sendAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes with a reset instead of an orderly end.
void reset(int fd) {
    // Linger on with a timeout of zero makes close() drop unsent data and send a RST, so the
    // client sees an error, not an end of stream.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// Reads one request: the head, then as much of the body as Content-Length says (at most
// `bodyLimit` bytes of it).
bool readRequest(int fd, std::string& head, std::string& body, std::size_t bodyLimit = std::string::npos) {
    std::string data;
    char buf[4096];
    std::size_t end;
    // The search covers everything read so far, so a blank line split between two reads is still
    // found.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<std::size_t>(n));
    }
    head = data.substr(0, end + 4);
    // The read that completed the head may have brought some of the body along. Those bytes are
    // kept, so `body` can be non-empty even with a bodyLimit of 0.
    body = data.substr(end + 4);
    std::size_t length = 0;
    // Header names are case-insensitive, so the search uses a lower-cased copy; positions are the
    // same in both. 15 is the length of "content-length:", and std::stoul skips the space after
    // it. Without the header the length stays 0 and no more is read.
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto at = lower.find("content-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 15));
    const std::size_t want = std::min(length, bodyLimit);
    while (body.size() < want) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Gives a connected socket that the caller has to close, or -1 if the connection fails.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connection: close matches serve(), which closes the socket after a single answer.
std::string cannedAnswer(int status, const char* reason) {
    const std::string body = "{\"error\":\"" + std::string(reason) + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// The fault tests build their test names from these texts, keeping only letters and digits, so the
// texts must still differ after that.
const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Down:
        return "server down";
    case Fault::Stall:
        return "10 s stall";
    case Fault::CutResponse:
        return "cut response";
    case Fault::Status500:
        return "500";
    case Fault::Status503:
        return "503";
    case Fault::ResetMidUpload:
        return "reset mid-upload";
    case Fault::DiskFull:
        return "disk full";
    }
    return "?";
}

// --- resultsd ----------------------------------------------------------------------------

ResultsServer::ResultsServer(const testing_support::ScratchFolder& dir,
                             const std::map<std::string, std::string>& learners)
    : m_store(dir.path() / "server") {
    std::filesystem::create_directories(m_store);
    {
        // This handle goes out of scope before the fork: an SQLite connection must not be carried
        // into a child process, and the server opens the file for itself.
        auto store = server::openSqliteStore(m_store / server::sqliteFileName, 1);
        if (!store) throw std::runtime_error(store.error());
        testing_support::writeUsers(**store, learners);
    }
    const auto config = dir.path() / "resultsd.toml";
    // Port 0 lets the kernel choose a free port. The temporary stream closes at the end of the
    // statement, so the file is complete before the server reads it.
    std::ofstream(config) << "[server]\nport = 0\naccess_key = \"" << accessKey << "\"\n"
                          << "[store]\ndata_dir = \"" << m_store.string() << "\"\n"
                          << "[project]\nprefix = \"demo\"\ngame_id = 3\n";
    int pipeFds[2];
    // O_CLOEXEC closes both ends at exec, but dup2() does not copy the flag, so the server keeps
    // the pipe only as its standard error.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    m_pid = ::fork();
    // If exec fails, _exit() skips the exit handlers and buffers copied from the parent. The pipe
    // then ends with m_port still 0, and the parent throws below.
    if (m_pid == 0) {
        ::dup2(pipeFds[1], 2);
        // A write over the file size limit fails (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        ::execl(RESULTSD_PATH, RESULTSD_PATH, "-c", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, read() returns 0 once the server is gone; otherwise the
    // loop below and m_drain could wait for ever.
    m_stderr = pipeFds[0];
    // Its log says when it listens, and where.
    std::string line;
    char c;
    // m_log needs no lock yet, as m_drain starts only after this loop.
    while (::read(m_stderr, &c, 1) == 1) {
        m_log += c;
        line += c;
        if (c != '\n') continue;
        auto at = line.find("listening on 127.0.0.1:");
        if (at != std::string::npos) {
            m_port = std::stoi(line.substr(at + 23));
            break;
        }
        line.clear();
    }
    if (m_port == 0) throw std::runtime_error("resultsd did not start: " + m_log);
    // Keeps emptying the pipe while the server lives; once the pipe was full, the server would
    // block on its next log line.
    m_drain = std::thread([this] {
        char buf[4096];
        for (ssize_t n; (n = ::read(m_stderr, buf, sizeof buf)) > 0;) {
            std::lock_guard lock(m_mutex);
            m_log.append(buf, static_cast<std::size_t>(n));
        }
    });
}

// The order matters. Ending the server closes the last write end of the pipe, which lets the
// read() in m_drain return; then the join can finish, and only after it may the descriptor be
// closed.
ResultsServer::~ResultsServer() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_drain.joinable()) m_drain.join();
    if (m_stderr >= 0) ::close(m_stderr);
}

void ResultsServer::diskFull(bool on) {
    // Only the soft limit drops to 0. A lowered hard limit could not be raised again without
    // privileges. The limit covers files and not pipes, so the server can still log while it is
    // on.
    rlimit limit{on ? 0 : RLIM_INFINITY, RLIM_INFINITY};
    if (::prlimit(m_pid, RLIMIT_FSIZE, &limit, nullptr) != 0)
        ADD_FAILURE() << "cannot limit the server's files";
}

// Opens the database anew on each call, beside the running server. An unopened store and an
// unknown name both give nullopt.
std::optional<std::string> ResultsServer::file(const std::string& name) const {
    auto store = server::openSqliteStore(m_store / server::sqliteFileName, 1);
    if (!store) return std::nullopt;
    auto f = (*store)->get(name);
    if (!f) return std::nullopt;
    return f->content;
}

std::map<std::string, std::int64_t> ResultsServer::files(const std::string& prefix) const {
    std::map<std::string, std::int64_t> out;
    auto store = server::openSqliteStore(m_store / server::sqliteFileName, 1);
    if (!store) return out;
    for (const auto& info : (*store)->list(prefix)) out[info.name] = info.version;
    return out;
}

std::string ResultsServer::log() const {
    // m_drain may be appending at this moment, so the text is copied out under the lock.
    std::lock_guard lock(m_mutex);
    return m_log;
}

// --- the proxy ---------------------------------------------------------------------------

FaultProxy::FaultProxy(int serverPort) : m_serverPort(serverPort) {
    m_listen = testing_support::listenOnLoopback(m_port);
    if (m_listen < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    if (::pipe2(m_wake, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Started last, because acceptLoop() uses m_listen and m_wake without a lock; they stay
    // unchanged until the destructor has joined it.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

FaultProxy::~FaultProxy() {
    m_stopping = true;
    (void)::write(m_wake[1], "x", 1);
    // The byte in m_wake is never read, so the pipe stays readable and wakes the acceptor as well
    // as every stalled connection. Joining the acceptor first means that no connection is added
    // after the swap below.
    m_acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& t : connections) t.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void FaultProxy::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Checked before the listener, so a waiting client cannot hold up the stop.
        if (fds[1].revents) return;
        int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(m_mutex);
        // The thread uses `this`, so it is kept for the destructor to join and not detached.
        m_connections.emplace_back([this, client] { serve(client); });
    }
}

void FaultProxy::serve(int client) {
    // Read once per connection: a change of `fault` while a request is under way affects only
    // later connections.
    Fault now = fault.load();
    // ResultsServer::diskFull() makes this fault, so the proxy just forwards and `faulted` does
    // not rise.
    if (now == Fault::DiskFull) now = Fault::None;
    if (now == Fault::Down) {
        ++faulted;
        reset(client);
        return;
    }
    std::string head, body;
    // Uploads are told apart by their PUT method. MSG_WAITALL waits for all three bytes, since a
    // first packet could hold fewer.
    const bool upload = [&] {
        // Peek at the method without taking bytes off the socket.
        char method[4] = {};
        return ::recv(client, method, 3, MSG_PEEK | MSG_WAITALL) == 3 && std::string(method, 3) == "PUT";
    }();
    if (now == Fault::ResetMidUpload && upload) {
        // The limit of 0 returns as soon as the head is in, leaving the body to the loop below.
        readRequest(client, head, body, 0);
        // Half of the body, then a reset.
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t length = 0;
        if (auto at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(head.substr(at + 15));
        char buf[4096];
        // With a Content-Length of 1000 this stops at 500, as each read is capped to what is still
        // missing. If more than that came with the head, the loop does not run.
        while (body.size() < length / 2) {
            ssize_t n = ::recv(client, buf, std::min(sizeof buf, length / 2 - body.size()), 0);
            if (n <= 0) break;
            body.append(buf, static_cast<std::size_t>(n));
        }
        ++faulted;
        reset(client);
        return;
    }
    if (!readRequest(client, head, body)) {
        ::close(client);
        return;
    }
    // The request has been read in full by now; closing a socket with unread data can send a reset
    // that destroys the answer. The server does not see these requests.
    if (now == Fault::Status500 || now == Fault::Status503) {
        ++faulted;
        sendAll(client, now == Fault::Status500 ? cannedAnswer(500, "Internal Server Error")
                                                : cannedAnswer(503, "Service Unavailable"));
        ::close(client);
        return;
    }
    // The request is already off the socket, so `client` turns readable only when the client
    // closes or sends more.
    if (now == Fault::Stall) {
        ++faulted;
        // Holds the request for 10 s, or until the client gives up or the proxy stops.
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(fds, 2, 10000);
        ::close(client);
        return;
    }
    int upstream = connectTo(m_serverPort);
    if (upstream < 0) {
        reset(client);
        return;
    }
    sendAll(upstream, head + body);
    // The answer ends when the server closes its side; Content-Length is not looked at here.
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(upstream, buf, sizeof buf, 0)) > 0;)
        answer.append(buf, static_cast<std::size_t>(n));
    ::close(upstream);
    // By now the server has handled the upload, so the client sees a failure for a file that may
    // well be stored. A 300-byte answer goes out as its first 150 bytes.
    if (now == Fault::CutResponse && upload) {
        ++faulted;
        answer.resize(answer.size() / 2);
        sendAll(client, answer);
        reset(client);
        return;
    }
    sendAll(client, answer);
    ::close(client);
}

// --- the game ----------------------------------------------------------------------------

bool Playthrough::has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Playthrough::channel(const std::string& name) const {
    std::vector<std::string> out;
    // For "results", the line "results: percentage 100" gives "percentage 100". The colon keeps a
    // channel whose name merely starts the same from matching.
    const std::string head = name + ": ";
    for (const auto& l : lines)
        if (l.rfind(head, 0) == 0) out.push_back(l.substr(head.size()));
    return out;
}

namespace {
// "Area1": a question of three buttons in the world (the first is right; it moves the timeline
// on), else 2 seconds; the end of the game, and back to the menu a second later.
void buildArea(engine::World& w) {
    using engine::Object;
    engine::World::Construction scope(w);
    w.createObject("GameController").addComponent<gameController>();
    Object& canvas = w.createObject("Question canvas");
    canvas.addComponent<engine::ui::Canvas>();
    Object& group = w.createObject("Question", &canvas);
    w.createObject("Answers", &group).addComponent<gameData>().numberOfAnswers = 1;
    for (int i = 1; i <= 3; ++i) {
        Object& b = w.createObject("Button " + std::to_string(i), &group);
        b.addComponent<engine::ui::RectTransform>();
        b.addComponent<VR_multichoice>().correct = i == 1;
        b.addComponent<engine::ui::Button>().clickCalls.push_back({engine::ObjectRef(&b), "press", {}});
    }
    std::vector<engine::ObjectRef> line;
    // Steps start inactive and join `line` as they are made, so the order of the step() calls is
    // the order of the timeline. The tests' scripts and watchers match the names "Ask" and
    // "Finish".
    auto step = [&](const char* name) -> Object& {
        Object& t = w.createObject(name);
        t.setActive(false);
        line.emplace_back(&t);
        return t;
    };
    step("Ask").addComponent<hangonForSeconds>().waitFor = 2;
    Object& finish = step("Finish");
    finish.addComponent<endGame>();
    finish.addComponent<hangonForSeconds>().waitFor = 1;
    step("Leave").addComponent<exitToMenu>();
    w.createObject("TimeLine").addComponent<timeLineController>().timeLine = line;
}
} // namespace

Playthrough playGame(const testing_support::ScratchFolder& device, const PlayOptions& options) {
    auto level = engine::Level::load(std::filesystem::path(TRAINER_SOURCE_DIR) / "levels" / "sample");
    if (!level) throw std::runtime_error("the sample level does not load");
    auto script = play::InputScript::parse(options.script, "script");
    if (!script) throw std::runtime_error("bad script: " + script.error().front().text());

    Playthrough p;
    play::RunOptions run;
    run.seconds = options.seconds;
    run.reachabilityUrl = options.reachability;
    run.results.server = options.server;
    run.results.accessKey = accessKey;
    run.results.timeoutSeconds = options.timeoutSeconds;
    // Both folders belong to the caller's `device`, so a second run with the same one finds what
    // the first left there.
    run.saveFolder = device.path() / "saves";
    run.pendingFolder = device.path() / "pending";
    // A plain pointer: `script` has to live until play::run() returns.
    run.script = &*script;
    run.prepare = [](engine::World& w) {
        w.addScene("Area1", buildArea);
        // A fixed clock makes the record's time predictable: 120 minutes of offset give
        // 2024-05-03T14:07:09+02:00.
        w.services().install(
            std::make_unique<engine::FixedCalendar>(engine::LocalDateTime{2024, 5, 3, 14, 7, 9, 120}));
    };
    run.onLog = [&p](const engine::LogLine& line) { p.log += line.text + "\n"; };
    run.onTranscript = [&p, &options](const engine::TranscriptLine& line) {
        // The line is stored before `watch` sees it, with its channel in front, as in "step:
        // Finish".
        p.lines.push_back(line.channel + ": " + line.text);
        if (options.watch) options.watch(p.lines.back());
    };
    play::run(*level, run);
    engine::resetRun();
    return p;
}

} // namespace endtoend
