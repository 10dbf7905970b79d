// Several resultsd processes on one store behind the TLS front, as scripts/services/results-cluster.sh
// sets them up on loopback (docs/deploy.md): concurrent writers on every process lose no update, and a
// login on one process opens the learner's file on another.
#include "Support.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace testsupport;
using nlohmann::json;

namespace {

const std::string clusterScript = std::string(SOURCE_DIR) + "/scripts/services/results-cluster.sh";

int readNumber(const std::filesystem::path& file) {
    std::ifstream in(file);
    int n = 0;
    in >> n;
    return n;
}

class ScaleOut : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        REQUIRE_STORE(fresh);
        if (std::system("command -v nginx >/dev/null && command -v curl >/dev/null") != 0) {
            if (inCi()) FAIL() << "nginx or curl missing (scripts/packages/bench.txt)";
            GTEST_SKIP() << "nginx or curl missing (scripts/packages/bench.txt)";
        }
        const auto store = GetParam() == StoreKind::Postgres
                               ? "--postgres-url '" + fresh.url() + "'"
                               : "--data-dir '" + fresh.dir().path().string() + "'";
        // A random TLS port may be taken: try a few.
        for (int attempt = 0; attempt < 3 && !up; ++attempt)
            up = std::system(("bash " + clusterScript + " up " + dir.path().string() + " --resultsd " +
                              RESULTSD_PATH + " " + store + " --processes 2 --key " + testKey + " >" +
                              (dir.path() / "up.log").string() + " 2>&1")
                                 .c_str()) == 0;
        ASSERT_TRUE(up) << std::ifstream(dir.path() / "up.log").rdbuf();
        ports = {readNumber(dir.path() / "resultsd-1.port"), readNumber(dir.path() / "resultsd-2.port")};
        tlsPort = readNumber(dir.path() / "tls.port");
    }
    void TearDown() override {
        if (up) std::system(("bash " + clusterScript + " down " + dir.path().string()).c_str());
    }

    httplib::Client client(int port) const {
        httplib::Client c("127.0.0.1", port);
        c.set_default_headers({{"X-Access-Key", testKey}});
        c.set_read_timeout(20);
        return c;
    }

    // A request through the TLS front with curl: the status and the body.
    std::pair<int, std::string> viaFront(const std::string& args) const {
        const auto out = dir.path() / "curl.out";
        const std::string command = "curl -s --cacert " + (dir.path() / "cert.pem").string() + " -o " +
                                    out.string() + " -w '%{http_code}' -H 'X-Access-Key: " + testKey + "' " +
                                    args + " > " + (dir.path() / "curl.status").string();
        std::system(command.c_str());
        std::ifstream body(out);
        return {readNumber(dir.path() / "curl.status"),
                std::string(std::istreambuf_iterator<char>(body), std::istreambuf_iterator<char>())};
    }
    std::string front() const { return "https://127.0.0.1:" + std::to_string(tlsPort) + "/results"; }

    FreshStore fresh{GetParam()};
    TempDir dir;
    bool up = false;
    std::vector<int> ports;
    int tlsPort = 0;
};

TEST_P(ScaleOut, ConcurrentWritersOnEveryProcessLoseNoUpdate) {
    // Processes on one SQLite file wait on each other through its busy timeout: fewer writers there.
    const int writers = GetParam() == StoreKind::Postgres ? 6 : 3,
              increments = GetParam() == StoreKind::Postgres ? 15 : 8;
    std::atomic<int> stored{0}, conflicts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&, t] {
            for (int done = 0, attempt = 0; done < increments && attempt < 2000; ++attempt) {
                // Each attempt on the other process than the last.
                auto c = client(ports[static_cast<std::size_t>(t + attempt) % ports.size()]);
                auto got = c.Get("/results/files/demoGames.es3");
                if (!got) continue;
                auto put =
                    got->status == 404
                        ? c.Put("/results/files/demoGames.es3", {{"If-None-Match", "*"}}, R"({"count":1})",
                                "application/json")
                        : c.Put("/results/files/demoGames.es3", {{"If-Match", got->get_header_value("ETag")}},
                                json{{"count", json::parse(got->body)["count"].get<int>() + 1}}.dump(),
                                "application/json");
                if (put && (put->status == 200 || put->status == 201)) {
                    ++done;
                    ++stored;
                } else if (put && put->status == 412) {
                    ++conflicts;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(stored, writers * increments);
    auto last = client(ports[0]).Get("/results/files/demoGames.es3");
    ASSERT_TRUE(last);
    EXPECT_EQ(json::parse(last->body)["count"], writers * increments) << "an acknowledged update was lost";
    RecordProperty("conflicts", conflicts.load());
    // The front serves the same file.
    auto [status, body] = viaFront(front() + "/files/demoGames.es3");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, last->body);
}

TEST_P(ScaleOut, ALoginOnOneProcessOpensTheLearnersFileOnAnother) {
    {
        auto store = fresh.open();
        ASSERT_TRUE(store);
        writeUsers(*store, {{"anna", "anna-pass-1"}});
    }
    auto login = client(ports[0]).Post("/results/login", R"({"username":"anna","password":"anna-pass-1"})",
                                       "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    const std::string token = json::parse(login->body)["token"];
    const std::string record =
        R"({"anna":{"username":"anna","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,"duration":60,"answers":[[1]],"results":[true],"percentage":100,"platform":"Android"}})";
    auto c = client(ports[1]);
    auto up =
        c.Put("/results/files/demo_anna_Game_3_.es3",
              {{"Authorization", "Bearer " + token}, {"If-None-Match", "*"}}, record, "application/json");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 201) << up->body;
    auto [status, body] =
        viaFront("-H 'Authorization: Bearer " + token + "' " + front() + "/timestamps/demo_anna_Game_3_.es3");
    EXPECT_EQ(status, 200) << body;
    EXPECT_EQ(viaFront(front() + "/timestamps/demo_anna_Game_3_.es3").first, 403)
        << "the key alone opens it nowhere";
    auto again = client(ports[1]).Post("/results/login", R"({"username":"anna","password":"anna-pass-1"})",
                                       "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409) << "every process knows anna has played";
}

INSTANTIATE_TEST_SUITE_P(Stores, ScaleOut, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

} // namespace
