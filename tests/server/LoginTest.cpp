// Learner login, learner tokens and who may touch which file, through real requests on loopback.
#include "Support.h"
#include "server/passwords.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>

using namespace testsupport;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The name carries three facts that the server compares with the record inside: the prefix, the
// user or guest number, and game 3. The login answer must return this exact spelling, so it has to
// agree with what testLoginSettings() configures.
const std::string annaFile = "demo_anna_Game_3_.es3";
const std::string bobFile = "demo_bob_Game_3_.es3";
const std::string guestFile = "demo_4711_Guest_3_.es3";

// One record under one key. Key and user are separate arguments so that a test can make them
// disagree, and percentage serves as a marker for which of two writes was kept (0 against 100).
// Object keys are dumped in sorted order, so equal arguments give equal bytes and a stored file
// can be compared with a second call.
std::string saveFile(const std::string& key, const std::string& user, int percentage) {
    json record{{"username", user},
                {"dateTime", "2024-05-03T14:07:09+02:00"},
                {"gameID", 3},
                {"duration", 125},
                {"answers", {{2, 1, 0}}},
                {"results", {false}},
                {"percentage", percentage},
                {"platform", "Android"}};
    // A braced list of pairs that start with a string becomes a JSON object, so this gives {key:
    // record} and not an array.
    return json{{key, record}}.dump();
}

std::string loginBody(const std::string& user, const std::string& password) {
    // Building the body through json escapes whatever the name holds, so a name such as "../anna"
    // arrives as well-formed JSON and is judged as a name.
    return json{{"username", user}, {"password", password}}.dump();
}

class Login : public testing::TestWithParam<StoreKind> {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown(), which therefore has to
    // cope with a server that was not started.
    void SetUp() override {
        REQUIRE_STORE(fresh);
        store = fresh.open();
        ASSERT_TRUE(store);
        writeUsers(*store, {{"anna", "anna-pass-1"}, {"bob", "bob-pass-2"}});
        start();
    }
    // The running server uses the store, the clock and the counter of this fixture, so it goes
    // before them. Resetting an empty pointer does nothing.
    void TearDown() override { srv.reset(); }

    // Also used to restart the server within a test. The reset comes first because make_unique
    // builds the new server before the assignment drops the old one; without it two servers would
    // share the store for a moment.
    void start() {
        srv.reset();
        srv =
            std::make_unique<RunningServer>(*store, testHttpSettings(), testLoginSettings(), clock.function(),
                                            [this](const std::string& hash, std::string_view password) {
                                                // Counted before the verdict, so a right and a wrong
                                                // password both add one. Tests read the counter to
                                                // tell a login that was refused after a hash check
                                                // from one refused without it.
                                                ++checks;
                                                return server::verifyPassword(hash, password);
                                            });
    }

    RawResponse login(const std::string& user, const std::string& password,
                      const std::string& from = "127.0.0.1") {
        return rawRequest(srv->port(), from, "POST", "/results/login", {{"X-Access-Key", testKey}},
                          loginBody(user, password));
    }

    // Gives an empty string when the login fails, since EXPECT does not stop the test. An empty
    // token makes call() leave out the Authorization header, so the later requests would then test
    // access by the shared key alone.
    std::string tokenOf(const std::string& user, const std::string& password) {
        auto r = login(user, password);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.status == 200 ? json::parse(r.body)["token"].get<std::string>() : std::string();
    }

    // A request with the shared key, and with a learner token when one is given.
    RawResponse call(const std::string& method, const std::string& target, const std::string& token = {},
                     httplib::Headers extra = {}, const std::string& body = {}) {
        // Headers is a multimap: emplace adds a second X-Access-Key beside one already in `extra`
        // and does not replace it.
        extra.emplace("X-Access-Key", testKey);
        if (!token.empty()) extra.emplace("Authorization", "Bearer " + token);
        return rawRequest(srv->port(), "127.0.0.1", method, target, extra, body);
    }

    // Declared first and so destroyed last, after the server and the store opened from it.
    // GetParam() may be used here because the parameter is set before the fixture is constructed.
    FreshStore fresh{GetParam()};
    std::unique_ptr<server::Store> store;
    // The server reads its time from this clock, so tests pass minutes and hours with advance()
    // instead of waiting.
    TestClock clock;
    // Atomic because the server runs the check on another thread while the test thread waits for
    // the answer.
    std::atomic<int> checks{0};
    std::unique_ptr<RunningServer> srv;
};

TEST_P(Login, RightPasswordGivesATokenAndEveryFailureTheSameAnswer) {
    auto ok = login("anna", "anna-pass-1");
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_NE(ok.head.find("Cache-Control: no-store"), std::string::npos);
    auto answer = json::parse(ok.body);
    EXPECT_EQ(answer["outcome"], "ok");
    EXPECT_EQ(answer["username"], "anna");
    EXPECT_EQ(answer["resultsFile"], annaFile);
    EXPECT_EQ(answer["key"], "anna");
    EXPECT_EQ(answer["gameID"], 3);
    EXPECT_EQ(answer["expiresInSeconds"], 4 * 3600);
    // The clock counts milliseconds: 4 * 3600 * 1000 = 14,400,000 for four hours. An exact
    // comparison is possible because server and test read the same clock.
    EXPECT_EQ(answer["expiresAt"], server::isoUtc(clock.now() + 4 * 3600 * 1000));
    EXPECT_EQ(answer["token"].get<std::string>().size(), 96u);

    // Wrong password, unknown user and another letter case: one answer, and each costs a hash check.
    const int before = checks;
    // Equal bodies collapse into one element, so a single differing answer among the four would
    // make the set larger than the one expected below.
    std::set<std::string> answers;
    for (auto [user, password] : {std::pair{"anna", "anna-pass-2"}, std::pair{"carl", "anna-pass-1"},
                                  std::pair{"Anna", "anna-pass-1"}, std::pair{"anna", ""}}) {
        auto r = login(user, password);
        EXPECT_EQ(r.status, 403) << user;
        answers.insert(r.body);
    }
    EXPECT_EQ(answers, std::set<std::string>{
                           R"({"error":"no such user name or wrong password","outcome":"refused"})"});
    // The unknown user "carl" has no stored hash, yet costs a check too. Without it his refusal
    // would come back sooner than anna's and show which names exist.
    EXPECT_EQ(checks, before + 4);
}

TEST_P(Login, NamesOutsideTheRuleAndBadBodiesAre400BeforeAnyLookup) {
    // The first four fail on the shape of the body, the rest on the name alone. An underscore is
    // outside the rule because it separates the parts of demo_<user>_Game_3_.es3: "anna_Game_3"
    // would blur where the name ends.
    const std::vector<std::string> bodies = {"not json",
                                             "[]",
                                             R"({"username":"anna"})",
                                             R"({"username":7,"password":"x"})",
                                             loginBody("../anna", "x"),
                                             loginBody("anna_Game_3", "x"),
                                             loginBody("", "x"),
                                             loginBody("an na", "x"),
                                             loginBody(std::string(65, 'a'), "x")};
    for (const auto& body : bodies) {
        auto r =
            rawRequest(srv->port(), "127.0.0.1", "POST", "/results/login", {{"X-Access-Key", testKey}}, body);
        EXPECT_EQ(r.status, 400) << body;
    }
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(
        rawRequest(srv->port(), "127.0.0.1", "POST", "/results/login", {}, loginBody("anna", "anna-pass-1"))
            .status,
        401)
        << "the login route needs the shared key";
}

TEST_P(Login, AlreadyPlayedWhateverThePassword) {
    // Written straight into the store, past the access rules of the HTTP routes.
    store->write(annaFile, saveFile("anna", "anna", 50), server::WriteCondition::always(), 1);
    for (const char* password : {"anna-pass-1", "wrong"}) {
        auto r = login("anna", password);
        ASSERT_EQ(r.status, 409) << r.body;
        EXPECT_EQ(json::parse(r.body), (json{{"outcome", "played"},
                                             {"error", "the results of this user are already on the server"},
                                             {"resultsFile", annaFile}}));
    }
    // Zero shows that the results file is looked for before the password. This has to stand before
    // bob's login, which adds a check of its own.
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(login("bob", "bob-pass-2").status, 200);
}

TEST_P(Login, The30thFailureInAMinuteIsRefusedUncheckedPerUserAndPerAddress) {
    // 29 wrong passwords for anna from one address: each is checked and refused.
    for (int i = 0; i < 29; ++i)
        ASSERT_EQ(login("anna", "guess" + std::to_string(i), "127.0.0.2").status, 403);
    EXPECT_EQ(checks, 29);
    // The failures are now 30 s old and count for a minute, which leaves the 30 s expected in
    // Retry-After.
    clock.advance(30s);

    struct Case {
        std::string user, password, from;
        int status;
    };
    const std::vector<Case> cases = {
        {"anna", "anna-pass-1", "127.0.0.2", 429}, // the 30th, even with the right password
        {"anna", "anna-pass-1", "127.0.0.3", 429}, // anna from anywhere
        {"bob", "bob-pass-2", "127.0.0.2", 429},   // anyone from that address
        {"bob", "bob-pass-2", "127.0.0.3", 200},   // neither counted
    };
    for (const auto& c : cases) {
        auto r = login(c.user, c.password, c.from);
        EXPECT_EQ(r.status, c.status) << c.user << " from " << c.from << ": " << r.body;
        if (c.status == 429) {
            EXPECT_EQ(json::parse(r.body)["outcome"], "throttled");
            EXPECT_EQ(json::parse(r.body)["retryAfterSeconds"], 30);
            EXPECT_NE(r.head.find("Retry-After: 30"), std::string::npos) << r.head;
        }
    }
    // 29 wrong guesses plus bob's one login make 30; the three answers with 429 added nothing.
    EXPECT_EQ(checks, 30) << "only bob's login from the other address was checked";

    // A minute after the failures they no longer count.
    clock.advance(30s);
    // Exactly 60 s after the failures, so the edge of the minute already lies outside it.
    EXPECT_EQ(login("anna", "anna-pass-1", "127.0.0.2").status, 200);
}

TEST_P(Login, ATokenOpensOnlyItsOwnResultsFileUntilItExpires) {
    const std::string anna = tokenOf("anna", "anna-pass-1");
    const std::string bob = tokenOf("bob", "bob-pass-2");
    ASSERT_FALSE(anna.empty());
    // Makes each PUT below a create. It answers 201 when the name is free and would answer 412
    // once the file exists.
    const httplib::Headers create{{"If-None-Match", "*"}};

    struct Case {
        std::string method, file, token;
        int status;
    };
    // Order matters: the fourth row creates anna's file, so the fifth meets an existing one. Its
    // 403 instead of 412 shows that the right to the file is judged before the precondition.
    const std::vector<Case> before = {
        {"PUT", annaFile, "", 403},  // the shared key alone no longer writes a learner's file
        {"PUT", bobFile, anna, 403}, // nor does another learner's token
        {"PUT", "demo_anna_Game_4_.es3", anna, 403},
        {"PUT", annaFile, anna, 201},
        {"PUT", annaFile, bob, 403},
    };
    for (const auto& c : before) {
        // The body is anna's record in each row, even for bob's file. That request gets 403 and
        // not the 422 of a mismatched record, so access is also decided before the content.
        auto r = call(c.method, "/results/files/" + c.file, c.token, create, saveFile("anna", "anna", 0));
        EXPECT_EQ(r.status, c.status)
            << c.file << (c.token == anna ? " with anna's token" : "") << ": " << r.body;
    }
    EXPECT_EQ(call("GET", "/results/timestamps/" + annaFile, anna).status, 200);
    EXPECT_EQ(call("GET", "/results/files/" + annaFile, anna).body, saveFile("anna", "anna", 0));
    EXPECT_EQ(call("GET", "/results/timestamps/" + annaFile).status, 403) << "nor read with the key alone";
    EXPECT_EQ(call("GET", "/results/files/" + annaFile).status, 403);
    EXPECT_EQ(call("HEAD", "/results/files/" + annaFile).status, 403);
    // No precondition is sent here, unlike for guest files, and 200 instead of 201 tells a
    // replacement from a creation. The 100 marks this content for the last check of the test.
    EXPECT_EQ(call("PUT", "/results/files/" + annaFile, anna, {}, saveFile("anna", "anna", 100)).status, 200)
        << "a token may replace its own file";
    EXPECT_EQ(login("anna", "anna-pass-1").status, 409) << "the next login finds the results";

    // Malformed, unknown and expired tokens are refused alike, on any route.
    std::string forged = anna;
    // Changing the last character keeps length and alphabet, so the token can fail only by being
    // unknown.
    forged.back() = forged.back() == '0' ? '1' : '0';
    // One millisecond before the end the token still works; at exactly 4 h it does not. The
    // refused login above issued no new token, so this is still the first one.
    clock.advance(4h - 1ms);
    EXPECT_EQ(call("GET", "/results/timestamps/" + annaFile, anna).status, 200);
    clock.advance(1ms);
    for (const auto& token : {anna, forged, std::string("not-a-token"), std::string(96, 'f')}) {
        auto r = call("PUT", "/results/files/" + annaFile, token, {}, saveFile("anna", "anna", 0));
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(json::parse(r.body)["error"], "learner token unknown or expired");
        // The shared key alone may read this file, so a bad token is not ignored in favour of the
        // key: it turns an allowed request into 401.
        EXPECT_EQ(call("GET", "/results/timestamps/demoGames.es3", token).status, 401);
    }
    // The refused PUTs carried 0, so 100 proves that none of them was stored.
    EXPECT_EQ(json::parse(store->get(annaFile)->content)["anna"]["percentage"], 100);
}

TEST_P(Login, GuestResultsMayOnlyBeCreatedWithTheSharedKey) {
    const auto body = saveFile("guest", "4711", 0);
    EXPECT_EQ(call("PUT", "/results/files/" + guestFile, {}, {}, body).status, 428);
    // If-Match asks to replace a known version, which the shared key may not do with a guest file,
    // so it counts no better than a missing precondition.
    EXPECT_EQ(call("PUT", "/results/files/" + guestFile, {}, {{"If-Match", "\"1\""}}, body).status, 428);
    EXPECT_EQ(call("PUT", "/results/files/" + guestFile, {}, {{"If-None-Match", "*"}}, body).status, 201);
    auto again = call("PUT", "/results/files/" + guestFile, {}, {{"If-None-Match", "*"}},
                      saveFile("guest", "4711", 100));
    EXPECT_EQ(again.status, 412) << "a guest name that exists is never replaced";
    EXPECT_EQ(store->get(guestFile)->content, body);
    EXPECT_EQ(call("GET", "/results/timestamps/" + guestFile).status, 200);
    // With the key alone a client can tell a taken guest number (200) from a free one (404),
    // whereas a learner's file answers 403.
    EXPECT_EQ(call("GET", "/results/timestamps/demo_4712_Guest_3_.es3").status, 404);
}

TEST_P(Login, AResultsRecordMustMatchItsFileName) {
    const std::string anna = tokenOf("anna", "anna-pass-1");
    auto withGame = [](std::string body, int game) {
        auto doc = json::parse(body);
        // `record` refers into doc, so the assignment changes the document that is dumped below.
        for (auto& [key, record] : doc.items()) record["gameID"] = game;
        return doc.dump();
    };
    struct Case {
        std::string file, token, body;
        int status;
    };
    // File name, key, username and gameID have to agree, and each refused row breaks one of these.
    // The final row also shows that anna's refused rows stored nothing: a leftover file would turn
    // its 201 into 412.
    const std::vector<Case> cases = {
        {"demo_4711_Guest_4_.es3", "", saveFile("guest", "4711", 0), 422}, // the name says game 4
        {"demo_4711_Guest_3_.es3", "", saveFile("guest", "4712", 0), 422}, // another guest number
        {"demo_4711_Guest_3_.es3", "", saveFile("4711", "4711", 0), 422},  // key other than guest
        {annaFile, anna, saveFile("anna", "bob", 0), 422},                 // another learner's record
        {annaFile, anna, saveFile("bob", "anna", 0), 422},                 // under another key
        {annaFile, anna, withGame(saveFile("anna", "anna", 0), 4), 422},   // another game
        {"demo_4711_Guest_4_.es3", "", withGame(saveFile("guest", "4711", 0), 4), 201}, // all agree
        {annaFile, anna, saveFile("anna", "anna", 0), 201},
    };
    for (const auto& c : cases) {
        // The create header gets the guest rows past the 428 they would otherwise receive, so that
        // the record itself is what decides.
        auto r = call("PUT", "/results/files/" + c.file, c.token, {{"If-None-Match", "*"}}, c.body);
        EXPECT_EQ(r.status, c.status) << c.file << " " << c.body << ": " << r.body;
    }
    EXPECT_FALSE(store->stat(guestFile));
}

TEST_P(Login, AUserFileWithAPasswordThatIsNoHashIsRefused) {
    // Looks like a hash to a prefix check, but is the password in clear after it.
    store->write("demoUserLogin.es3", R"({"anna":{"username":"anna","password":"$argon2id$anna-pass-1"}})",
                 server::WriteCondition::always(), 1);
    // The user file was replaced while the server was running, and this login already sees it. The
    // answer is 503 and not 403: an unusable entry must not pass for a wrong password, and it is
    // found before the check function is called.
    auto r = login("anna", "anna-pass-1");
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_EQ(checks, 0);
}

TEST_P(Login, TheUserFileIsNeverServedToGameClients) {
    const std::string anna = tokenOf("anna", "anna-pass-1");
    for (const std::string& token : {std::string(), anna}) {
        // The second file does not exist, yet gets 403 and not 404: the rule goes by the name and
        // does not reveal what is stored.
        for (const std::string name : {"demoUserLogin.es3", "otherUserLogin.es3"}) {
            EXPECT_EQ(call("GET", "/results/files/" + name, token).status, 403) << name;
            EXPECT_EQ(call("HEAD", "/results/files/" + name, token).status, 403) << name;
            EXPECT_EQ(call("GET", "/results/timestamps/" + name, token).status, 403) << name;
            EXPECT_EQ(call("PUT", "/results/files/" + name, token, {}, "{}").status, 403) << name;
        }
    }
    auto r = call("GET", "/results/files/demoUserLogin.es3");
    EXPECT_EQ(r.body.find("argon2id"), std::string::npos);
    // Here 404 is the good answer: the request was allowed and the file is merely absent.
    EXPECT_EQ(call("GET", "/results/timestamps/demoGames.es3").status, 404) << "the games file stays open";
}

TEST_P(Login, NeitherKeyNorTokenNorPasswordIsLogged) {
    // The server from SetUp() is stopped and a new one started under the capture, so that its
    // start-up lines are searched too.
    srv.reset();
    LogCapture log;
    start();
    // The requests cover an issued token, a wrong password, an accepted and a refused write, a
    // damaged token and a key that is right for its first 20 characters only.
    const std::string token = tokenOf("anna", "anna-pass-1");
    login("bob", "bob-secret-guess");
    call("PUT", "/results/files/" + annaFile, token, {{"If-None-Match", "*"}}, saveFile("anna", "anna", 0));
    call("PUT", "/results/files/" + bobFile, token, {}, saveFile("bob", "bob", 0));
    call("GET", "/results/files/demoGames.es3", token + "0");
    rawRequest(srv->port(), "127.0.0.1", "GET", "/results/files/demoGames.es3",
               {{"X-Access-Key", testKey.substr(0, 20) + "wrong"}});
    // Stopping the server before the text is read lets its last lines reach the capture.
    srv.reset();

    const std::string text = log.text();
    // These two lines must be present, because the search for secrets would also pass on an empty
    // log.
    EXPECT_NE(text.find("login of anna from 127.0.0.1: learner token issued"), std::string::npos) << text;
    EXPECT_NE(text.find("access key does not match"), std::string::npos) << text;
    // Parts of the key and the token are searched as well, so a shortened secret in the log fails
    // the test too.
    for (const std::string& secret : {testKey, testKey.substr(0, 20), token, token.substr(32),
                                      std::string("anna-pass-1"), std::string("bob-secret-guess")})
        EXPECT_EQ(text.find(secret), std::string::npos) << "'" << secret << "' is in the log:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Stores, Login, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

TEST(ResultsdExecutable, RefusesToStartWithoutTheGameNumber) {
    TempDir dir;
    const auto config = dir.path() / "resultsd.toml";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(config) << "[server]\nport = 0\naccess_key = \"" << testKey << "\"\n[store]\ndata_dir = \""
                          << dir.path().string() << "\"\n[project]\nprefix = \"demo\"\n";
    const std::string command =
        std::string(RESULTSD_PATH) + " -c " + config.string() + " 2>" + (dir.path() / "err").string();
    int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code; the code may be read only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 78);
    std::ifstream err(dir.path() / "err");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("[project] game_id is not set"), std::string::npos) << message;
}

} // namespace
