// The cloud client over real loopback sockets: the requests of the results server's protocol
// with the access key and a learner token, answers delivered only when the service is polled,
// failures (refused, time-out, no key) as errors with a status of 0, no redirects followed,
// HTTPS with certificate checks; and the date and random sources.
#include "engine/Cloud.h"

#include "common/Fixture.h"
#include "common/Loopback.h"
#include "common/ScratchFolder.h"
#include "engine/Calendar.h"
#include "engine/RandomSource.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace engine;
using testing_support::EngineTest;
using testing_support::ScratchFolder;

namespace {

// What the server saw of one request.
struct Seen {
    // httplib returns an empty string for a header the request lacks, so the tests read "" in one
    // of these fields as "not sent".
    std::string method, path, key, authorization, ifMatch, ifNoneMatch, contentType, body;
};

// A loopback server that records each request and answers with `reply`.
template <class ServerType = httplib::Server> class RecordingServer {
public:
    // The arguments go straight to the server type's constructor: none for the plain server, the
    // certificate and key paths for the HTTPS one. The handler captures `this`, so the object must
    // stay where it was built.
    template <class... A> explicit RecordingServer(A&&... args) : m_server(std::forward<A>(args)...) {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // httplib runs handlers on its own worker threads, so two requests may be recorded
                // at once. The inner block releases the lock before `reply` runs, so a slow answer
                // does not hold up the recording of other requests.
                std::lock_guard lock(m_mutex);
                seen.push_back({req.method, req.path, req.get_header_value("X-Access-Key"),
                                req.get_header_value("Authorization"), req.get_header_value("If-Match"),
                                req.get_header_value("If-None-Match"), req.get_header_value("Content-Type"),
                                req.body});
            }
            reply(req, res);
        };
        m_server.Get(".*", handler);
        m_server.Put(".*", handler);
        m_server.Post(".*", handler);
        // Binding happens before the thread starts, so the port is known as soon as the
        // constructor returns. The system picks a free one, which lets several servers live side
        // by side.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Listening blocks, so it gets its own thread. The loop after it holds the constructor
        // until the server runs; a test can then connect at once, and the destructor's stop()
        // meets a running server.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    // stop() makes the listening call return and join() waits for that. Without the join, the
    // thread would still be joinable when its member is destroyed, which ends the program.
    ~RecordingServer() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    // Worker threads read this without the lock, so a test that wants other answers replaces it
    // before it sends its first request.
    std::function<void(const httplib::Request&, httplib::Response&)> reply = [](const auto&, auto& res) {
        res.status = 200;
        res.set_content("{\"ok\":true}", "application/json");
    };
    // Handlers write this under the mutex, but the tests read it without. They do so after
    // settle(), when the answers they asked for have come in.
    std::vector<Seen> seen;

private:
    ServerType m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
};

// With no `caFile` the client gets an empty path, and the ten-second default is far longer than a
// loopback answer needs. Tests of stalled servers pass a short time-out instead.
CloudSettings settings(std::string key, float timeout = 10, std::string caFile = {}) {
    CloudSettings s;
    s.accessKey = std::move(key);
    s.timeoutSeconds = timeout;
    s.caFile = std::move(caFile);
    return s;
}

class CloudTest : public EngineTest {
protected:
    // The world's services take ownership, and the returned reference is for making clients.
    // Install before asking: settle() looks the service up in the world and waits on the one it
    // finds there.
    HttpCloud& install(CloudSettings settings) {
        return world().services().install(std::make_unique<HttpCloud>(std::move(settings)));
    }
    // Waits for the answer as the headless runner does, then lets one frame deliver it.
    void settle() {
        // The order matters. Waiting first means the answers are in when the frame runs; a frame
        // run earlier could pass before the server has replied and leave the calls undone.
        world().service<Cloud>()->waitForAnswers();
        step();
    }
};

TEST_F(CloudTest, RequestsCarryTheKeyTheTokenAndTheConditions) {
    RecordingServer server;
    auto& cloud = install(settings("the-access-key-0123"));
    auto client = cloud.client("http://127.0.0.1:" + std::to_string(server.port()) + "/results");
    // The checks below index `seen` by position, so they count on the requests reaching the server
    // in the order of these five calls. A call added here shifts the indices after it.
    auto stamp = client.timestamp("demo_anna_Game_3_.es3", "T0KEN");
    auto file = client.download("demoGames.es3");
    // The two conditions become different headers: IfAbsent is sent as If-None-Match with a star,
    // and IfVersion with 42 as If-Match with the number in double quotes, the form of an entity
    // tag.
    auto created = client.upload("demo_7_Guest_3_.es3", "{\"guest\":{}}", UploadCondition::IfAbsent);
    auto replaced = client.upload("demoGames.es3", "{}", UploadCondition::IfVersion, 42);
    // The quote inside the password shows that the login body is built as escaped JSON; pasted in
    // raw, it would end the string early and the parse below would fail.
    auto login = client.login("anna", "p\"ss");
    // This holds even if the server has already replied, because a result becomes visible only
    // when a frame delivers it.
    EXPECT_FALSE(stamp->isDone()) << "no answer in the frame that asked";
    settle();
    for (auto& call : {stamp, file, created, replaced, login}) {
        EXPECT_TRUE(call->isDone());
        EXPECT_FALSE(call->isError()) << call->error();
        EXPECT_EQ(call->status(), 200);
        EXPECT_EQ(call->json()["ok"], true);
    }
    // An assertion rather than an expectation, because the lines below would read past the end of
    // a shorter list.
    ASSERT_EQ(server.seen.size(), 5u);
    const auto& s = server.seen;
    EXPECT_EQ(s[0].method + " " + s[0].path, "GET /results/timestamps/demo_anna_Game_3_.es3");
    EXPECT_EQ(s[0].authorization, "Bearer T0KEN");
    EXPECT_EQ(s[1].method + " " + s[1].path, "GET /results/files/demoGames.es3");
    EXPECT_EQ(s[1].authorization, "") << "no token, no header";
    EXPECT_EQ(s[2].method + " " + s[2].path, "PUT /results/files/demo_7_Guest_3_.es3");
    EXPECT_EQ(s[2].ifNoneMatch, "*");
    EXPECT_EQ(s[2].body, "{\"guest\":{}}");
    EXPECT_EQ(s[2].contentType, "application/json");
    EXPECT_EQ(s[3].ifMatch, "\"42\"");
    EXPECT_EQ(s[3].ifNoneMatch, "");
    EXPECT_EQ(s[4].method + " " + s[4].path, "POST /results/login");
    // The body is parsed before it is compared, so neither the order of the members nor the
    // spacing matters.
    EXPECT_EQ(nlohmann::json::parse(s[4].body),
              (nlohmann::json{{"username", "anna"}, {"password", "p\"ss"}}));
    for (const auto& one : s) EXPECT_EQ(one.key, "the-access-key-0123");
}

TEST_F(CloudTest, FailuresAreErrorsThatNeverNameTheKey) {
    RecordingServer server;
    // The path alone picks the answer: a name ending in missing.es3 gets a 404 with a JSON
    // message, and other names get a redirect. If the client followed it, the call would end with
    // something other than the 302 checked below.
    server.reply = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path.ends_with("missing.es3")) {
            res.status = 404;
            res.set_content("{\"error\":\"no such file\"}", "application/json");
        } else {
            res.status = 302;
            res.set_header("Location", "http://127.0.0.1:1/elsewhere");
        }
    };
    testing_support::SilentPort silent;
    const std::string key = "secret-key-0123456789";
    // The time-out of 0.3 seconds keeps the stalled call from holding settle() for the default
    // ten.
    auto& cloud = install(settings(key, 0.3f));
    auto at = [&](int port) { return cloud.client("http://127.0.0.1:" + std::to_string(port) + "/results"); };
    auto missing = at(server.port()).timestamp("missing.es3");
    auto moved = at(server.port()).download("moved.es3");
    auto stalled = at(silent.port()).timestamp("demoGames.es3");
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused at once instead of timing out.
    auto refused = at(1).timestamp("demoGames.es3");
    auto badName = at(server.port()).download("../etc/passwd");
    settle();
    EXPECT_EQ(missing->status(), 404);
    // The text joins the status with the `error` member of the JSON body. An answer that did
    // arrive keeps its real status; the calls that got none have 0.
    EXPECT_EQ(missing->error(), "HTTP 404: no such file");
    EXPECT_EQ(moved->status(), 302) << "redirects are not followed";
    EXPECT_TRUE(moved->isError());
    for (auto& call : {stalled, refused, badName}) {
        EXPECT_TRUE(call->isError());
        EXPECT_EQ(call->status(), 0);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The message is printed on failure because the rest of it differs by cause.
        EXPECT_EQ(call->error().rfind("no answer: ", 0), 0u) << call->error();
    }
    EXPECT_NE(badName->error().find("refused file name"), std::string::npos);
    // The two recorded requests are `missing` and `moved`. The stalled and refused calls went to
    // other ports, so a third entry could come only from the bad name.
    EXPECT_EQ(server.seen.size(), 2u) << "the refused name never left";
    for (auto& call : {missing, moved, stalled, refused, badName})
        EXPECT_EQ(call->error().find(key), std::string::npos);
}

TEST_F(CloudTest, WithoutAKeyNothingIsSent) {
    RecordingServer server;
    // The settings are left at their defaults, so no access key is given. The call still returns
    // an object, and its error arrives through settle() like any other result.
    auto& cloud = install({});
    auto call =
        cloud.client("http://127.0.0.1:" + std::to_string(server.port()) + "/results").timestamp("a.es3");
    settle();
    EXPECT_EQ(call->error(), "no answer: no access key configured");
    EXPECT_TRUE(server.seen.empty());
}

TEST_F(CloudTest, TheDefaultServiceAnswersEveryCallWithAnError) {
    // No HttpCloud is installed here, so this is the service the world starts with. One plain
    // step() delivers its error, without waiting for answers first.
    auto call = world().service<Cloud>()->client("http://127.0.0.1:1/results").timestamp("a.es3");
    EXPECT_FALSE(call->isDone());
    step();
    EXPECT_TRUE(call->isDone());
    EXPECT_EQ(call->status(), 0);
    EXPECT_TRUE(call->isError());
}

TEST_F(CloudTest, HttpsChecksTheServersCertificate) {
    ScratchFolder dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    // This needs the openssl program on the path. The certificate names the IP address as a
    // subject alternative name because the client connects by address, and -nodes leaves the key
    // unencrypted so that the server can load it without a passphrase.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    RecordingServer<httplib::SSLServer> server(cert.c_str(), key.c_str());
    const std::string endpoint = "https://127.0.0.1:" + std::to_string(server.port()) + "/results";

    // A self-signed certificate is its own issuer, so the same file serves as the server's
    // certificate and as the client's list of authorities.
    auto& trusting = install(settings("k-0123456789abcdef", 10, cert));
    auto trusted = trusting.client(endpoint).timestamp("a.es3");
    settle();
    EXPECT_EQ(trusted->status(), 200) << trusted->error();

    // The second service has no authority file. The connection fails during the handshake, before
    // a request is sent, so the server's count stays at the one from the first client.
    auto& plain = install(settings("k-0123456789abcdef"));
    auto unknown = plain.client(endpoint).timestamp("a.es3");
    settle();
    EXPECT_EQ(unknown->status(), 0) << "a certificate nobody vouches for is refused";
    EXPECT_EQ(server.seen.size(), 1u);
}

TEST(DateAndRandomSources, GiveWhatTestsSet) {
    // The last value is the offset from UTC in minutes: 120 gives +02:00, and -210 is three and a
    // half hours behind, giving -03:30. Single digits are padded to two.
    EXPECT_EQ((LocalDateTime{2024, 5, 3, 14, 7, 9, 120}).iso8601(), "2024-05-03T14:07:09+02:00");
    EXPECT_EQ((LocalDateTime{1999, 12, 31, 23, 59, 5, -210}).iso8601(), "1999-12-31T23:59:05-03:30");
    FixedCalendar calendar({2024, 5, 3, 14, 7, 9, 0});
    EXPECT_EQ(calendar.now().iso8601(), "2024-05-03T14:07:09+00:00");

    // The results fit dropping the top bit and drawing again on zero. 0x80000000 becomes 0 and is
    // skipped, as is the plain 0, so the first call returns 7; 0xffffffff then becomes 0x7fffffff.
    ScriptedRandom scripted({0x80000000u, 0u, 7u, 0xffffffffu});
    EXPECT_EQ(scripted.positiveInt32(), 7) << "0x80000000 and 0 give no positive number";
    EXPECT_EQ(scripted.positiveInt32(), 0x7fffffff);
    SystemRandom system;
    // The draws cannot be predicted, so only the lower bound is checked, over a hundred of them.
    for (int i = 0; i < 100; ++i) EXPECT_GT(system.positiveInt32(), 0);
}

} // namespace
