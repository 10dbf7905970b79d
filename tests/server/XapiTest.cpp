// xAPI statements of the learners' attempts checked against the xAPI 1.0.3 statement rules, read back
// from results-admin's export and from a record store on loopback; forwarding from the outbox to a
// record store that fails, stalls and succeeds in turn delivers each statement exactly once.
#include "server/xapi.h"

#include "Support.h"
#include "server/forwarder.h"
#include "server/records.h"

#include <condition_variable>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sys/wait.h>

using namespace testsupport;
using nlohmann::json;

namespace {

const std::string homepage = "https://results.example.org";

// The rules of the xAPI 1.0.3 specification (Data, section 2) that a statement we send must meet.
// Returns what is wrong, empty when nothing is.
std::vector<std::string> statementProblems(const json& s) {
    std::vector<std::string> out;
    auto bad = [&](const std::string& what) { out.push_back(what); };
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    static const std::regex iri(R"(^[A-Za-z][A-Za-z0-9+.-]*:[^\s<>"{}|\\^`]+$)");
    static const std::regex irl(R"(^https?://[^\s/]+(/[^\s]*)?$)");
    static const std::regex languageTag(R"(^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$)");
    static const std::regex timestamp(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)");
    static const std::regex duration(R"(^P(\d+Y)?(\d+M)?(\d+D)?(T(\d+H)?(\d+M)?(\d+(\.\d+)?S)?)?$)");
    auto isIri = [&](const json& v) { return v.is_string() && std::regex_match(v.get<std::string>(), iri); };
    auto languageMap = [&](const json& v, const std::string& where) {
        if (!v.is_object() || v.empty()) return bad(where + " is not a language map");
        for (const auto& [tag, text] : v.items())
            if (!std::regex_match(tag, languageTag) || !text.is_string())
                bad(where + " has a bad entry " + tag);
    };
    auto activity = [&](const json& a, const std::string& where) {
        if (!a.is_object()) return bad(where + " is not an object");
        if (a.contains("objectType") && a["objectType"] != "Activity")
            bad(where + ".objectType is not Activity");
        if (!isIri(a.value("id", json()))) bad(where + ".id is not an IRI");
        if (a.contains("definition")) {
            const auto& d = a["definition"];
            if (d.contains("name")) languageMap(d["name"], where + ".definition.name");
            if (d.contains("type") && !isIri(d["type"])) bad(where + ".definition.type is not an IRI");
            static const std::set<std::string> kinds = {
                "true-false",  "choice",     "fill-in", "long-fill-in", "matching",
                "performance", "sequencing", "likert",  "numeric",      "other"};
            if (d.contains("interactionType") && !kinds.count(d["interactionType"].get<std::string>()))
                bad(where + ".definition.interactionType is unknown");
        }
    };

    static const std::set<std::string> properties = {"id",        "actor",   "verb",       "object",
                                                     "result",    "context", "timestamp",  "stored",
                                                     "authority", "version", "attachments"};
    for (const auto& [key, value] : s.items())
        if (!properties.count(key)) bad("unknown property " + key);
    for (const char* required : {"actor", "verb", "object"})
        if (!s.contains(required)) bad(std::string("missing ") + required);
    if (!s.contains("id") || !s["id"].is_string() || !std::regex_match(s["id"].get<std::string>(), uuid))
        bad("id is not a UUID");
    if (!s.contains("timestamp") || !std::regex_match(s["timestamp"].get<std::string>(), timestamp))
        bad("timestamp is not ISO 8601");

    const auto& actor = s.value("actor", json::object());
    int identifiers = 0;
    for (const char* ifi : {"mbox", "mbox_sha1sum", "openid", "account"}) identifiers += actor.contains(ifi);
    if (identifiers != 1) bad("actor must have exactly one identifier");
    if (actor.contains("mbox") || actor.contains("mbox_sha1sum")) bad("actor is known by an e-mail address");
    if (actor.value("objectType", "Agent") != "Agent") bad("actor is not an Agent");
    if (actor.contains("account")) {
        const auto& a = actor["account"];
        if (!a.contains("homePage") || !std::regex_match(a["homePage"].get<std::string>(), irl))
            bad("actor.account.homePage is not an IRL");
        if (!a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty())
            bad("actor.account.name is missing");
    }

    const auto& verb = s.value("verb", json::object());
    if (!isIri(verb.value("id", json()))) bad("verb.id is not an IRI");
    if (verb.contains("display")) languageMap(verb["display"], "verb.display");
    activity(s.value("object", json()), "object");

    if (s.contains("result")) {
        const auto& r = s["result"];
        if (r.contains("score")) {
            const auto& sc = r["score"];
            if (sc.contains("scaled") && (!sc["scaled"].is_number() || sc["scaled"] < -1 || sc["scaled"] > 1))
                bad("result.score.scaled outside [-1, 1]");
            if (sc.contains("min") && sc.contains("max") && !(sc["min"] < sc["max"]))
                bad("result.score.min >= max");
            if (sc.contains("raw") && ((sc.contains("min") && sc["raw"] < sc["min"]) ||
                                       (sc.contains("max") && sc["raw"] > sc["max"])))
                bad("result.score.raw outside min to max");
        }
        for (const char* flag : {"success", "completion"})
            if (r.contains(flag) && !r[flag].is_boolean())
                bad(std::string("result.") + flag + " is not a boolean");
        if (r.contains("response") && !r["response"].is_string()) bad("result.response is not a string");
        if (r.contains("duration") && !std::regex_match(r["duration"].get<std::string>(), duration))
            bad("result.duration is not an ISO 8601 duration");
    }
    if (s.contains("context")) {
        const auto& c = s["context"];
        if (c.contains("registration") && !std::regex_match(c["registration"].get<std::string>(), uuid))
            bad("context.registration is not a UUID");
        if (c.contains("language") && !std::regex_match(c["language"].get<std::string>(), languageTag))
            bad("context.language is not a language tag");
        if (c.contains("contextActivities"))
            for (const auto& [kind, list] : c["contextActivities"].items()) {
                if (kind != "parent" && kind != "grouping" && kind != "category" && kind != "other")
                    bad("context.contextActivities." + kind + " is unknown");
                for (const auto& a : list) activity(a, "context.contextActivities." + kind);
            }
    }
    return out;
}

// Checks a whole attempt's statements: each meets the rules, ids are unique, and they come in the
// order cmi5 gives them.
void expectAttempt(const std::vector<json>& statements, std::size_t questions, bool passed) {
    std::set<std::string> ids;
    std::vector<std::string> verbs;
    for (const auto& s : statements) {
        EXPECT_EQ(statementProblems(s), std::vector<std::string>{}) << s.dump(2);
        ids.insert(s["id"].get<std::string>());
        verbs.push_back(
            s["verb"]["id"].get<std::string>().substr(std::string(server::xapi::verbBase).size()));
        EXPECT_EQ(s["context"]["registration"], statements.front()["context"]["registration"]);
    }
    std::vector<std::string> expected = {"launched", "initialized"};
    expected.insert(expected.end(), questions, "answered");
    for (const char* v : {passed ? "passed" : "failed", "completed", "terminated"}) expected.push_back(v);
    EXPECT_EQ(verbs, expected);
    EXPECT_EQ(ids.size(), statements.size()) << "statement ids repeat";
}

server::ResultRow attempt(const std::string& user, int percentage, std::int32_t duration = 125) {
    auto file = server::parseSaveFile(json{
        {user,
         {{"username", user},
          {"dateTime", "2024-12-31T23:58:09+02:00"},
          {"gameID", 3},
          {"duration", duration},
          {"answers", {{2, 1, 0}, {1, 0}, {3, 1, 2, 0}}},
          {"results", {false, true, true}},
          {"percentage", percentage},
          {"platform", "Android"}}}}.dump());
    server::ResultRow row;
    row.fileName = server::resultsFileName("demo", user, 3);
    row.name = *server::parseResultsFileName(row.fileName, std::string_view("demo"));
    row.record = file->at(user);
    return row;
}

TEST(XapiStatements, MeetTheRulesAndKeepTheirIds) {
    const server::xapi::Context context{homepage, "demo", 80};
    const auto row = attempt("anna", 67);
    const auto statements = server::xapi::statements(row, context);
    expectAttempt(statements, 3, false);
    EXPECT_EQ(statements, server::xapi::statements(row, context))
        << "sending again must give the same statements";

    const auto& answered = statements[2];
    EXPECT_EQ(answered["result"], (json{{"response", "2[,]1"}, {"success", false}}));
    EXPECT_EQ(answered["object"]["id"], homepage + "/xapi/activities/demo/game/3/question/1");
    EXPECT_EQ(answered["context"]["contextActivities"]["parent"][0]["id"],
              homepage + "/xapi/activities/demo/game/3");
    const auto& verdict = statements[5];
    EXPECT_DOUBLE_EQ(verdict["result"]["score"]["scaled"].get<double>(), 0.67);
    EXPECT_EQ(verdict["result"]["duration"], "PT125S");
    EXPECT_EQ(statements[0]["timestamp"], "2024-12-31T23:58:09+02:00");
    EXPECT_EQ(verdict["timestamp"], "2025-01-01T00:00:14+02:00") << "the end is start plus play time";
    EXPECT_EQ(statements[0]["actor"],
              (json{{"objectType", "Agent"}, {"account", {{"homePage", homepage}, {"name", "anna"}}}}));

    // Another attempt (after a reset, a new start time) gets new ids; a passing score says passed.
    auto later = attempt("anna", 100);
    later.record.dateTime = "2025-01-02T10:00:00+01:00";
    const auto again = server::xapi::statements(later, context);
    expectAttempt(again, 3, true);
    EXPECT_NE(again[0]["id"], statements[0]["id"]);
    EXPECT_NE(again[0]["context"]["registration"], statements[0]["context"]["registration"]);

    auto guest = attempt("anna", 0);
    guest.name.kind = server::FileKind::GuestResults;
    EXPECT_TRUE(server::xapi::statements(guest, context).empty()) << "guests are not scored";

    EXPECT_EQ(server::xapi::addSeconds("2024-02-28T23:59:59.250Z", 1), "2024-02-29T00:00:00Z");
    EXPECT_EQ(server::xapi::addSeconds("2024-05-03T14:07:09-05:30", 3600), "2024-05-03T15:07:09-05:30");
    EXPECT_FALSE(server::xapi::addSeconds("yesterday", 1));
}

class XapiWithStore : public StoreTest {};

TEST_P(XapiWithStore, ResultsAdminExportReadsBackAsValidStatements) {
    const auto anna = attempt("anna", 67), bob = attempt("bob", 100, 90);
    for (const auto& row : {anna, bob})
        store->write(row.fileName, server::encodeSaveFile({{row.record.username, row.record}}),
                     server::WriteCondition::always(), 1);
    store->write(
        "demo_4711_Guest_3_.es3",
        R"({"guest":{"username":"4711","dateTime":"2024-05-03T15:20:00+02:00","gameID":3,"duration":98,)"
        R"("answers":[[1,0,0]],"results":[true],"percentage":0,"platform":"Oculus GO"}})",
        server::WriteCondition::always(), 1);
    const auto settings = fresh.dir().path() / "resultsd.toml";
    std::ofstream(settings) << fresh.storeToml()
                            << "[project]\nprefix = \"demo\"\ngame_id = 3\n[xapi]\nhomepage = \"" << homepage
                            << "/\"\n";
    const auto out = fresh.dir().path() / "statements.jsonl";
    const std::string command = std::string(RESULTS_ADMIN_PATH) + " -c " + settings.string() +
                                " export xapi -o " + out.string() + " 2>/dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << command;

    std::ifstream in(out);
    std::map<std::string, std::vector<json>> byLearner;
    for (std::string line; std::getline(in, line);) {
        auto s = json::parse(line);
        byLearner[s["actor"]["account"]["name"]].push_back(s);
    }
    ASSERT_EQ(byLearner.size(), 2u) << "a guest's play gives no statements";
    expectAttempt(byLearner["anna"], 3, false);
    expectAttempt(byLearner["bob"], 3, true);
    EXPECT_EQ(byLearner["anna"], server::xapi::statements(anna, {homepage, "demo", 80}));
}

// A learning record store on loopback: POST statements, answering in turn 503, nothing (it keeps the
// statements but never answers, until the test ends) and 200. It keeps each statement id once, as a
// record store must, and counts how often each arrived.
class FakeRecordStore {
public:
    enum class Mode { Fail, Stall, Accept };

    FakeRecordStore() {
        m_server.Post("/xapi/statements", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            const Mode mode = m_modes.empty() ? Mode::Accept : m_modes.front();
            if (!m_modes.empty()) m_modes.erase(m_modes.begin());
            ++m_requests;
            m_authorization = req.get_header_value("Authorization");
            m_version = req.get_header_value("X-Experience-API-Version");
            if (mode == Mode::Fail) {
                res.status = 503;
                return;
            }
            json ids = json::array();
            for (const auto& s : json::parse(req.body)) {
                const std::string id = s["id"];
                ++m_arrivals[id];
                if (!m_kept.count(id)) m_kept.emplace(id, s);
                if (m_kept.at(id) != s) m_conflicts = true;
                ids.push_back(id);
            }
            if (mode == Mode::Stall) {
                m_release.wait(lock, [this] { return m_released; });
                return;
            }
            res.status = 200;
            res.set_content(ids.dump(), "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the thread accepts them.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~FakeRecordStore() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_release.notify_all();
        m_server.stop();
        m_thread.join();
    }
    void answerInTurn(std::vector<Mode> modes) {
        std::lock_guard lock(m_mutex);
        m_modes = std::move(modes);
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/xapi/"; }

    std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_released = false;
    std::vector<Mode> m_modes;
    int m_requests = 0;
    std::map<std::string, int> m_arrivals;
    std::map<std::string, json> m_kept;
    bool m_conflicts = false;
    std::string m_authorization, m_version;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_P(XapiWithStore, ForwardingThroughFailureAndStallDeliversEachStatementOnce) {
    FakeRecordStore lrs;
    server::XapiSettings settings;
    settings.homepage = homepage;
    settings.lrsEndpoint = lrs.endpoint();
    settings.lrsUsername = "lrs-user";
    settings.lrsPassword = "lrs-secret";
    settings.retryMin = std::chrono::seconds(10);
    settings.requestTimeout = std::chrono::milliseconds(300);

    // Uploads through the server queue learners' attempts in the same transaction; guests' are not queued.
    TestClock clock;
    {
        writeUsers(*store, {{"anna", "anna-pass"}});
        RunningServer srv(*store, testHttpSettings(), testLoginSettings(), clock.function(), {}, {},
                          settings);
        auto login = srv.client().Post("/results/login", R"({"username":"anna","password":"anna-pass"})",
                                       "application/json");
        ASSERT_TRUE(login && login->status == 200);
        const auto row = attempt("anna", 67);
        auto up = srv.client().Put(
            ("/results/files/" + row.fileName).c_str(),
            {{"Authorization", "Bearer " + json::parse(login->body)["token"].get<std::string>()}},
            server::encodeSaveFile({{"anna", row.record}}), "application/json");
        ASSERT_TRUE(up && up->status == 201);
        auto guest = srv.client().Put(
            "/results/files/demo_4711_Guest_3_.es3", {{"If-None-Match", "*"}},
            R"({"guest":{"username":"4711","dateTime":"2024-05-03T15:20:00+02:00","gameID":3,"duration":98,)"
            R"("answers":[[1,0,0]],"results":[true],"percentage":0,"platform":"Oculus GO"}})",
            "application/json");
        ASSERT_TRUE(guest && guest->status == 201);
    }
    const auto bob = attempt("bob", 100, 90);
    for (int times = 0; times < 2; ++times) // the same content written twice is queued once
        store->write(bob.fileName, server::encodeSaveFile({{"bob", bob.record}}),
                     server::WriteCondition::always(), clock.now(), server::Outbox::Queue);
    ASSERT_EQ(store->outbox(server::OutboxState::Pending).size(), 2u);

    // anna's attempt: the record store fails, then stalls, then takes it; bob's goes through at once.
    lrs.answerInTurn(
        {FakeRecordStore::Mode::Fail, FakeRecordStore::Mode::Accept, FakeRecordStore::Mode::Stall});
    server::XapiForwarder forwarder(*store, settings, {homepage, "demo", 80});
    const auto t0 = clock.now();
    auto round = forwarder.runOnce(t0);
    EXPECT_EQ(round.sent, 1u);
    EXPECT_EQ(round.retried, 1u);
    EXPECT_EQ(forwarder.runOnce(t0 + 9'999).sent + lrs.m_requests, 2u) << "tried again before its back-off";
    round = forwarder.runOnce(t0 + 10'000); // the stall: sent, kept by the record store, no answer
    EXPECT_EQ(round.retried, 1u);
    EXPECT_EQ(forwarder.runOnce(t0 + 10'000 + 19'999).sent, 0u) << "the second wait is twice the first";

    // The process "crashes" holding a claim: nobody else sends it until the claim's lease is over.
    ASSERT_EQ(store->claimOutbox(t0 + 30'000, 60'000, 10).size(), 1u);
    EXPECT_EQ(forwarder.runOnce(t0 + 30'000).sent, 0u);
    round = forwarder.runOnce(t0 + 90'000);
    EXPECT_EQ(round.sent, 1u);
    EXPECT_EQ(forwarder.runOnce(t0 + 10'000'000).sent + forwarder.runOnce(t0 + 10'000'000).retried, 0u);

    EXPECT_EQ(lrs.m_requests, 4);
    EXPECT_EQ(lrs.m_version, "1.0.3");
    EXPECT_EQ(lrs.m_authorization, "Basic bHJzLXVzZXI6bHJzLXNlY3JldA==");
    EXPECT_FALSE(lrs.m_conflicts) << "a statement sent again differed from the first send";
    std::set<std::string> expected;
    for (const auto& row : {attempt("anna", 67), bob})
        for (const auto& s : server::xapi::statements(row, {homepage, "demo", 80})) expected.insert(s["id"]);
    std::set<std::string> kept;
    for (const auto& [id, s] : lrs.m_kept) {
        kept.insert(id);
        EXPECT_EQ(statementProblems(s), std::vector<std::string>{});
    }
    EXPECT_EQ(kept, expected) << "every statement arrives, and no other";
    EXPECT_EQ(store->outbox(server::OutboxState::Pending).size(), 0u);
    const auto sent = store->outbox(server::OutboxState::Sent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "demo_anna_Game_3_.es3");
    EXPECT_EQ(sent[0].attempts, 4);
}

INSTANTIATE_TEST_SUITE_P(Stores, XapiWithStore, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         kindName);

} // namespace
