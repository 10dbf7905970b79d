// The HTTP API through real requests on 127.0.0.1, against each store.
#include "Support.h"
#include "server/names.h"

#include <nlohmann/json.hpp>

using namespace testsupport;
using nlohmann::json;

namespace {

// Files the shared key alone may write: the games file, and a guest's results file (created only).
const std::string sharedName = "demoGames.es3";
// The guest's number and the game in this name have to fit the record that
// ContentMustBeTheFileEncoding uploads to it.
const std::string guestName = "demo_4711_Guest_3_.es3";

// Key and username can differ, as in a guest's file, where the key is "guest". Equal arguments
// give equal text, so tests call this again to get the expected body and size.
std::string saveFile(int percentage = 67, const std::string& key = "anna", const std::string& user = "anna") {
    json record{{"username", user},
                {"dateTime", "2024-05-03T14:07:09+02:00"},
                {"gameID", 3},
                {"duration", 125},
                {"answers", {{2, 1, 0}, {1, 0}}},
                {"results", {false, true}},
                {"percentage", percentage},
                {"platform", "Android"}};
    return json{{key, record}}.dump();
}

// Each test starts with its own store and a server on the default test settings. A test that needs
// other settings drops srv and starts a new one on the same store, so files stay while the
// settings change.
class HttpApi : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        REQUIRE_STORE(fresh);
        store = fresh.open();
        ASSERT_TRUE(store);
        srv = std::make_unique<RunningServer>(*store);
    }
    // The server works on *store and has to be gone before it.
    void TearDown() override { srv.reset(); }

    // Uploads with the right access key; conditions such as If-Match go into extra. The path is
    // fixed to /results, so it does not fit a server with another endpoint.
    httplib::Result put(const std::string& name, const std::string& body, httplib::Headers extra = {}) {
        auto c = srv->client();
        return c.Put(("/results/files/" + name).c_str(), extra, body, "application/json");
    }

    FreshStore fresh{GetParam()};
    std::unique_ptr<server::Store> store;
    std::unique_ptr<RunningServer> srv;
};

TEST_P(HttpApi, HealthAnswers204WithoutKeyOrBody) {
    // This client sends no access key.
    auto r = srv->client(false).Get("/results/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_TRUE(r->body.empty());
}

TEST_P(HttpApi, UploadThenTimestampAndDownload) {
    auto up = put(sharedName, saveFile());
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 201) << up->body;
    auto created = json::parse(up->body);

    auto c = srv->client();
    auto ts = c.Get("/results/timestamps/" + sharedName);
    ASSERT_TRUE(ts);
    ASSERT_EQ(ts->status, 200);
    auto meta = json::parse(ts->body);
    // Version and timestamp have to be the ones the upload reported, so a client can remember them
    // without asking again.
    EXPECT_EQ(meta["version"], created["version"]);
    EXPECT_EQ(meta["timestamp"], created["timestamp"]);
    EXPECT_EQ(meta["size"], saveFile().size());

    auto down = c.Get("/results/files/" + sharedName);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 200);
    // The content comes back byte for byte; it is not parsed and written anew.
    EXPECT_EQ(down->body, saveFile());
    // The tag is the version in quotes, the form that If-Match expects in
    // ConditionalUploadRefusesStaleVersion.
    EXPECT_EQ(down->get_header_value("ETag"), "\"" + std::to_string(meta["version"].get<long>()) + "\"");

    // Replacing keeps the name and gives a newer version.
    auto again = put(sharedName, saveFile(100));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_GT(json::parse(again->body)["version"].get<long>(), meta["version"].get<long>());
}

TEST_P(HttpApi, AbsentFileIsNotFoundEverywhere) {
    auto c = srv->client();
    // These names are well formed, so the 404 says that there is no file and not that the name was
    // refused.
    for (const char* path : {"/results/timestamps/demo_5_Guest_3_.es3", "/results/files/demo_5_Guest_3_.es3",
                             "/results/timestamps/demoGames.es3"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
    auto head = c.Head("/results/files/demo_5_Guest_3_.es3");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 404);
}

TEST_P(HttpApi, ConditionalUploadRefusesStaleVersion) {
    auto first = put("demoGames.es3", R"({"a":1})");
    ASSERT_EQ(first->status, 201);
    const auto v1 = json::parse(first->body)["version"].get<long>();
    // The quotes are part of an entity tag and have to be sent.
    const std::string tag1 = "\"" + std::to_string(v1) + "\"";

    auto second = put("demoGames.es3", R"({"a":2})", {{"If-Match", tag1}});
    ASSERT_EQ(second->status, 200) << second->body;

    // A client still holding version 1 cannot overwrite version 2.
    auto stale = put("demoGames.es3", R"({"a":3})", {{"If-Match", tag1}});
    ASSERT_EQ(stale->status, 412);
    // The refusal names the version now stored, so a client learns what it has to fetch before
    // trying again.
    EXPECT_EQ(json::parse(stale->body)["current"]["version"], json::parse(second->body)["version"]);

    // Create-only refuses once the file exists, and a stale tag on an absent file is refused too.
    EXPECT_EQ(put("demoGames.es3", R"({"a":4})", {{"If-None-Match", "*"}})->status, 412);
    EXPECT_EQ(put("demoOther.es3", R"({})", {{"If-Match", tag1}})->status, 412);
    // The 201 also shows that the refused upload before it left no file behind.
    EXPECT_EQ(put("demoOther.es3", R"({})", {{"If-None-Match", "*"}})->status, 201);

    // The texts with 3 and 4 were refused, so the content is still that of the second upload.
    auto down = srv->client().Get("/results/files/demoGames.es3");
    EXPECT_EQ(down->body, R"({"a":2})");
}

TEST_P(HttpApi, RefusesMissingWrongAndResizedKeysAlike) {
    ASSERT_EQ(put(sharedName, saveFile())->status, 201);
    // No key, an empty one, a wrong one, the right key with one character too many and one too
    // few, and a very long one.
    const std::vector<std::optional<std::string>> keys = {
        std::nullopt,          "", "wrong", testKey + "x", testKey.substr(0, testKey.size() - 1),
        std::string(4096, 'k')};
    std::set<std::string> bodies;
    for (const auto& key : keys) {
        // A bare client, because srv->client() would add the right key by itself.
        httplib::Client c("127.0.0.1", srv->port());
        httplib::Headers h;
        if (key) h.emplace("X-Access-Key", *key);
        auto get = c.Get(("/results/files/" + sharedName).c_str(), h);
        ASSERT_TRUE(get);
        EXPECT_EQ(get->status, 401);
        // This upload differs from the stored file in its percentage, 0 instead of 67, so the
        // comparison at the end shows whether one got through.
        auto up = c.Put(("/results/files/" + sharedName).c_str(), h, saveFile(0), "application/json");
        ASSERT_TRUE(up);
        EXPECT_EQ(up->status, 401);
        // A set keeps equal texts once: the 12 answers to six keys and two requests each have to
        // shrink to a single one.
        bodies.insert(get->body);
        bodies.insert(up->body);
    }
    EXPECT_EQ(bodies.size(), 1u) << "a missing key is answered like a wrong one";
    EXPECT_EQ(srv->client().Get("/results/files/" + sharedName)->body, saveFile());
}

TEST_P(HttpApi, HostileFileNamesAreRefusedAndNothingIsStored) {
    const std::string body = "{}";
    // Plain and escaped forms of the same names. "%252e" decodes to "%2e", which still holds a
    // percent sign and has to be refused, not decoded a second time.
    const std::vector<std::string> targets = {"../x",
                                              "..%2fx",
                                              "..\\x",
                                              "/etc/passwd",
                                              "%2fetc%2fpasswd",
                                              "a/b",
                                              "%2e%2e%2f",
                                              "%2e%2e%2fx",
                                              "x%00.es3",
                                              ".hidden",
                                              "",
                                              std::string(server::maxFileNameLength + 1, 'a'),
                                              "name%20with%20space",
                                              "caf%c3%a9.es3",
                                              "%252e%252e%252f"};
    for (const auto& target : targets) {
        // Written by hand because an HTTP client may escape or tidy the path before sending it.
        const std::string request =
            "PUT /results/files/" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Access-Key: " + testKey +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        int status = rawStatus(srv->port(), request);
        // Either status will do: what counts is that the name is refused, not which step refuses
        // it.
        EXPECT_TRUE(status == 400 || status == 404) << "'" << target << "' gave " << status;
    }
    // A NUL byte on the wire, not escaped.
    std::string nul = "PUT /results/files/x";
    // Added as a single character, since a literal with a NUL in it would end there.
    nul += '\0';
    nul += "y HTTP/1.1\r\nX-Access-Key: " + testKey + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    int status = rawStatus(srv->port(), nul);
    EXPECT_TRUE(status == 400 || status == 404 || status == 0) << status;

    // Asks the store itself, so a file saved in spite of an error status would still be found. The
    // upload after it has to come last because it does store a file.
    EXPECT_TRUE(store->list("").empty());
    EXPECT_EQ(put(std::string(server::maxFileNameLength, 'a'), body)->status, 201)
        << "the longest name is allowed";
}

TEST_P(HttpApi, NamesWithControlCharactersAre400) {
    // The control character stands in the middle, at the end and alone, since the end anchor of a
    // pattern can let a trailing line break through.
    for (const std::string target : {"a%0d%0ab.es3", "a%0ab.es3", "a%0d", "%0a", "a%09b.es3", "a%7fb.es3"}) {
        auto r = rawRequest(srv->port(), "127.0.0.1", "GET", "/results/timestamps/" + target,
                            {{"X-Access-Key", testKey}});
        // Unlike the test before, this one insists on 400: the name has to reach the name check
        // and fail there.
        EXPECT_EQ(r.status, 400) << target << ": " << r.body;
        auto up = rawRequest(srv->port(), "127.0.0.1", "PUT", "/results/files/" + target,
                             {{"X-Access-Key", testKey}}, "{}");
        EXPECT_EQ(up.status, 400) << target << ": " << up.body;
    }
    EXPECT_TRUE(store->list("").empty());
}

TEST_P(HttpApi, RangeIsIgnoredAndTheWholeFileSent) {
    const std::string content = json{{"pad", std::string(1000, 'x')}}.dump();
    ASSERT_EQ(put(sharedName, content)->status, 201);
    // The first bytes, the last bytes, an open end, two ranges, and a start far beyond the 1010
    // bytes of the file. Even the last one gets 200 and not 416.
    for (const char* range : {"bytes=0-3", "bytes=-10", "bytes=5-", "bytes=0-1,4-5", "bytes=99999-"}) {
        auto r = rawRequest(srv->port(), "127.0.0.1", "GET", "/results/files/" + sharedName,
                            {{"X-Access-Key", testKey}, {"Range", range}});
        EXPECT_EQ(r.status, 200) << range;
        EXPECT_EQ(r.body, content) << range;
        EXPECT_EQ(r.head.find("Content-Range"), std::string::npos) << range;
    }
}

TEST_P(HttpApi, AnyContentTypeIsTakenUpToTheBodyLimit) {
    // Longer than the 8192 bytes at which httplib by default stops reading a body sent as
    // form-urlencoded, so the upload must not go through its form handling.
    const std::string content = json{{"pad", std::string(16'000, 'x')}}.dump();
    for (const char* type : {"application/x-www-form-urlencoded", "multipart/form-data; boundary=x",
                             "text/plain", "application/octet-stream"}) {
        auto r = rawRequest(srv->port(), "127.0.0.1", "PUT", "/results/files/" + sharedName,
                            {{"X-Access-Key", testKey}, {"Content-Type", type}}, content);
        // The first type creates the file and the later ones replace it, hence 201 or 200.
        EXPECT_TRUE(r.status == 201 || r.status == 200) << type << ": " << r.status << " " << r.body;
        ASSERT_TRUE(store->get(sharedName));
        EXPECT_EQ(store->get(sharedName)->content, content) << type;
    }
}

TEST_P(HttpApi, OversizeBodyIs413AndNotStored) {
    auto settings = testHttpSettings();
    // The two bodies lie on either side of this limit: 8192 + 8 = 8200 bytes and 4000 + 8 = 4008
    // bytes.
    settings.maxBodyBytes = 4096;
    // The old server is stopped before a second one starts on the same store.
    srv.reset();
    srv = std::make_unique<RunningServer>(*store, settings);
    std::string big = "{\"k\":\"" + std::string(8192, 'x') + "\"}";
    auto r = put("demoGames.es3", big);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    // An upload cut off at the limit must not leave a part of itself in the store.
    EXPECT_FALSE(store->stat("demoGames.es3"));
    // Just under the limit goes through.
    std::string fits = "{\"k\":\"" + std::string(4000, 'x') + "\"}";
    EXPECT_EQ(put("demoGames.es3", fits)->status, 201);
}

TEST_P(HttpApi, ContentMustBeTheFileEncoding) {
    struct Case {
        std::string name, body;
        int status;
    };
    // "[1,2]" is valid JSON but no object. The guest's records fail for missing fields and for a
    // time that is none, and the last one is complete.
    const std::vector<Case> cases = {
        {sharedName, "not json", 422},
        {sharedName, "[1,2]", 422},
        {guestName, R"({"guest":{"username":"4711"}})", 422},
        {guestName,
         R"({"guest":{"username":"4711","dateTime":"yesterday","gameID":3,"duration":1,"answers":[],"results":[],"percentage":0,"platform":"Android"}})",
         422},
        {guestName, saveFile(0, "guest", "4711"), 201},
    };
    for (const auto& c : cases) {
        // With create-only the final 201 shows something more: had a refused body been stored
        // under the guest's name, the answer would be 412.
        auto r = put(c.name, c.body, {{"If-None-Match", "*"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.name << " " << c.body << " -> " << r->body;
    }
}

TEST_P(HttpApi, AClientAddressIsForwardedOnlyByATrustedProxy) {
    auto settings = testHttpSettings();
    settings.trustedProxies = {"127.0.0.1"};
    srv.reset();
    // Set up before the server starts and read after it has stopped, so that the log of both
    // requests is complete.
    LogCapture log;
    srv = std::make_unique<RunningServer>(*store, settings);
    for (const char* from : {"127.0.0.1", "127.0.0.2"})
        rawRequest(srv->port(), from, "GET", "/results/files/demoGames.es3",
                   {{"X-Access-Key", "wrong"}, {"X-Real-IP", "192.0.2.7"}});
    srv.reset();
    const auto text = log.text();
    EXPECT_NE(text.find("from 192.0.2.7: access key does not match"), std::string::npos) << text;
    EXPECT_NE(text.find("from 127.0.0.2: access key does not match"), std::string::npos)
        << "an untrusted peer named another address: " << text;
}

TEST_P(HttpApi, EndpointPrefixIsASetting) {
    auto settings = testHttpSettings();
    // Starts with a slash and has none at the end, as routes are appended to it.
    settings.endpoint = "/api/v1/cloud";
    srv.reset();
    srv = std::make_unique<RunningServer>(*store, settings);
    auto c = srv->client();
    EXPECT_EQ(c.Get("/api/v1/cloud/health")->status, 204);
    // The setting replaces the default prefix; the old paths must not keep working beside the new
    // ones.
    EXPECT_EQ(c.Get("/results/health")->status, 404);
    EXPECT_EQ(c.Put("/api/v1/cloud/files/demoGames.es3", "{}", "application/json")->status, 201);
}

// Runs the same expectations against both stores, so a difference in how they handle versions or
// conditions shows up as a failure of one of them.
INSTANTIATE_TEST_SUITE_P(Stores, HttpApi, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

} // namespace
