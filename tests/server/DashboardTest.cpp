// The instructors' dashboard through real requests on 127.0.0.1, against each store: who gets in,
// the cookie, the form tokens, the retake reset and its audit trail; and the figures it derives.
#include "Support.h"
#include "server/attempts.h"

#include <nlohmann/json.hpp>
#include <regex>

using namespace testsupport;
using nlohmann::json;

namespace {

// The path has no trailing slash, so tests append "/signin" and the like. The bare path is itself
// a route and answers 303.
const std::string base = "/results/admin";

// Gives the text of a save file with one record, stored under its own username. The game is fixed
// at 3, so the file names used with it must say Game_3. The percentage is taken as given and not
// worked out from the answers.
std::string results(const std::string& user, const std::string& dateTime,
                    std::vector<std::vector<int>> answers, std::vector<bool> right, int percentage,
                    int duration = 60) {
    json r{{"username", user},         {"dateTime", dateTime}, {"gameID", 3},
           {"duration", duration},     {"answers", answers},   {"results", right},
           {"percentage", percentage}, {"platform", "Android"}};
    // nlohmann turns a list of pairs that start with a string into an object, so this gives
    // {"anna": {...}} and not an array.
    return json{{user, r}}.dump();
}

// The value of `name` in the Set-Cookie headers of `r`; nullopt when none sets it.
std::optional<std::string> setCookie(const httplib::Result& r, const std::string& name,
                                     std::string* whole = nullptr) {
    // A response can carry several Set-Cookie headers, and httplib keeps them in a multimap, so
    // the whole range has to be searched.
    auto [from, to] = r->headers.equal_range("Set-Cookie");
    for (auto it = from; it != to; ++it)
        if (it->second.rfind(name + "=", 0) == 0) {
            // The full header with its attributes is for tests of the flags. It stays untouched
            // when no cookie of that name is found.
            if (whole) *whole = it->second;
            // For "resultsd_form=ab12; Path=/" the name has 13 characters and the ';' is at 18, so
            // the value starts at 14 and is 18 - 13 - 1 = 4 long. Without a ';' the length is huge
            // and substr stops at the end of the text.
            return it->second.substr(name.size() + 1, it->second.find(';') - name.size() - 1);
        }
    return std::nullopt;
}

// Takes the token from the first hidden csrf field of a page. The pattern needs name directly
// before value. A page without the field gives an empty string, so a failure shows up in the
// request that uses the token.
std::string formToken(const std::string& html) {
    std::smatch m;
    static const std::regex token(R"re(name="csrf" value="([0-9a-f]+)")re");
    // The match holds iterators into html, so the group is copied out before the function returns.
    return std::regex_search(html, m, token) ? m[1].str() : std::string();
}

// Cookie and token belong together: the server answers 403 when the cookie of one sign-in comes
// with the token of another.
struct SignedIn {
    std::string cookie; // "resultsd_signin=..."
    std::string token;  // the form token of that sign-in
    std::string setCookie;
};

// Runs each test below once per store kind. A test puts files straight into the store, signs in as
// carla through signIn() and sends forms with post(), while the server reads its time from the
// test's own clock.
class Dashboard : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        REQUIRE_STORE(fresh);
        store = fresh.open();
        // A fatal failure in SetUp keeps gtest from running the test body, which uses store
        // without checking it.
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->putInstructor({"carla", quickHash("carla-pass"), 1}, false));
        writeUsers(*store, {{"anna", "anna-pass"}, {"bob", "bob-pass"}});
        auto http = testHttpSettings();
        http.trustedProxies = {"127.0.0.1"};
        server::DashboardSettings dash;
        // The cookie test depends on this value twice: as Max-Age=1800 (30 * 60 seconds) and as
        // the time by which it advances the clock.
        dash.signInLifetime = std::chrono::minutes(30);
        // With the test's clock the lifetime can pass without waiting, and the time of a reset can
        // be compared exactly.
        srv = std::make_unique<RunningServer>(*store, http, testLoginSettings(), clock.function(),
                                              server::LoginService::PasswordCheck{}, dash);
    }
    // The server works on *store, so it has to go before the store does.
    void TearDown() override { srv.reset(); }

    // Writes to the store directly, past the HTTP rules on who may write what. A failed ASSERT
    // leaves this helper but not the test that called it.
    void put(const std::string& name, const std::string& content) {
        ASSERT_NE(store->write(name, content, server::WriteCondition::always(), clock.now()).outcome,
                  server::WriteOutcome::Conflict);
    }

    // Signs in as a browser would: it fetches the form, sends its cookie and hidden token back
    // with the password, then opens the overview to read the token of the new sign-in. The extra
    // headers go with the first two requests. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    SignedIn signIn(const httplib::Headers& extra = {}) {
        // This client leaves out the game's access key, since the dashboard answers 403 to a
        // request that carries it.
        auto c = srv->client(false);
        auto page = c.Get((base + "/signin").c_str(), extra);
        EXPECT_TRUE(page && page->status == 200);
        // Without an answer there is no page->body to read further down.
        if (!page) return {};
        auto pre = setCookie(page, "resultsd_form");
        EXPECT_TRUE(pre);
        httplib::Headers headers = extra;
        // The form's cookie and its hidden field have to agree, so both come from the same page.
        headers.emplace("Cookie", "resultsd_form=" + pre.value_or(""));
        auto r = c.Post((base + "/signin").c_str(), headers,
                        "username=carla&password=carla-pass&csrf=" + formToken(page->body),
                        "application/x-www-form-urlencoded");
        EXPECT_TRUE(r && r->status == 303) << (r ? r->body : "no answer");
        SignedIn s;
        auto signedIn = r ? setCookie(r, "resultsd_signin", &s.setCookie) : std::nullopt;
        EXPECT_TRUE(signedIn);
        // Only name and value go back to the server. The httplib client keeps no cookies, so tests
        // pass this string along by hand.
        s.cookie = "resultsd_signin=" + signedIn.value_or("");
        // The form page's token was for signing in; the one that later forms need is on a page
        // served to the new sign-in.
        auto home = c.Get((base + "/").c_str(), {{"Cookie", s.cookie}});
        EXPECT_TRUE(home && home->status == 200);
        if (home) s.token = formToken(home->body);
        return s;
    }

    // The caller puts csrf into the form itself, so that a test can leave it out or spoil it.
    httplib::Result post(const SignedIn& s, const std::string& path, const std::string& form) {
        return srv->client(false).Post((base + path).c_str(), {{"Cookie", s.cookie}}, form,
                                       "application/x-www-form-urlencoded");
    }

    TestClock clock;
    FreshStore fresh{GetParam()};
    std::unique_ptr<server::Store> store;
    // Declared after store, so it is also destroyed before it if TearDown has not run.
    std::unique_ptr<RunningServer> srv;
};

TEST_P(Dashboard, GameCredentialsAndStrangersGetNoPage) {
    // This file is the target of the reset requests below; the last check looks whether it
    // survived them.
    put("demo_anna_Game_3_.es3", results("anna", "2024-05-03T14:07:09+02:00", {{1, 0}}, {true}, 100));
    writeUsers(*store, {{"bob", "bob-pass"}});
    // A real login gives a valid learner token, so a 403 further down cannot come from a made-up
    // one.
    auto login = srv->client().Post("/results/login", R"({"username":"bob","password":"bob-pass"})",
                                    "application/json");
    ASSERT_TRUE(login && login->status == 200);
    const std::string token = json::parse(login->body)["token"];

    struct Route {
        const char* method;
        const char* path;
        int stranger; // the answer without any credentials
    };
    // An unknown page answers 401 like the existing ones, so a stranger cannot tell which pages
    // there are.
    const Route routes[] = {{"GET", "/", 401},
                            {"GET", "", 303}, // to "/"
                            {"GET", "/audit", 401},
                            {"GET", "/export.csv", 401},
                            {"GET", "/export.xapi", 401},
                            {"GET", "/learners/anna", 401},
                            {"GET", "/learners/anna/reset?game=3", 401},
                            {"GET", "/games/3/questions/1", 401},
                            {"GET", "/no/such/page", 401},
                            {"POST", "/signout", 401},
                            {"POST", "/filter", 401},
                            {"POST", "/learners/anna/reset", 401},
                            {"GET", "/signin", 200},
                            {"POST", "/signin", 403}, // no sign-in form's cookie
                            {"GET", "/static/dashboard.css", 200}};
    const std::vector<std::pair<const char*, httplib::Headers>> credentials = {
        {"the shared key", {{"X-Access-Key", testKey}}},
        {"a learner token", {{"X-Access-Key", testKey}, {"Authorization", "Bearer " + token}}},
        {"a token alone", {{"Authorization", "Bearer " + token}}},
        {"nothing", {}}};
    for (const auto& route : routes)
        for (const auto& [what, headers] : credentials) {
            auto c = srv->client(false);
            const std::string path = base + route.path;
            // The POST body holds a confirmed reset and carla's right password; the csrf value is
            // what it lacks. A refusal therefore does not come from missing fields.
            auto r = std::string(route.method) == "GET"
                         ? c.Get(path.c_str(), headers)
                         : c.Post(path.c_str(), headers,
                                  "csrf=x&game=3&confirm=yes&username=carla&password=carla-pass",
                                  "application/x-www-form-urlencoded");
            ASSERT_TRUE(r) << path;
            // A game credential changes the expected answer to 403 on every route, even on the
            // sign-in page and the stylesheet that strangers may fetch.
            const bool game = std::string(what) != "nothing";
            EXPECT_EQ(r->status, game ? 403 : route.stranger)
                << route.method << " " << path << " with " << what;
            EXPECT_FALSE(setCookie(r, "resultsd_signin")) << path;
            // The header has to be on refusals and redirects too, not just on full pages.
            EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                      std::string::npos)
                << path;
        }
    EXPECT_TRUE(store->stat("demo_anna_Game_3_.es3")) << "a refused reset removed the file";
}

TEST_P(Dashboard, SignInCookieFormTokensAndExpiry) {
    auto direct = signIn();
    for (const char* flag : {"HttpOnly", "SameSite=Strict", "Path=/results/admin/", "Max-Age=1800"})
        EXPECT_NE(direct.setCookie.find(flag), std::string::npos) << flag << " in " << direct.setCookie;
    EXPECT_EQ(direct.setCookie.find("Secure"), std::string::npos) << "plain HTTP cannot keep a Secure cookie";
    auto overTls = signIn({{"X-Forwarded-Proto", "https"}});
    EXPECT_NE(overTls.setCookie.find("; Secure"), std::string::npos) << overTls.setCookie;
    // This also stops the test when no token was found, as substr(1) on an empty string would
    // throw.
    ASSERT_EQ(direct.token.size(), 64u);
    EXPECT_NE(direct.token, overTls.token) << "each sign-in has its own form token";

    // Every form needs its sign-in's token.
    for (const std::string& form : {std::string("from=2024-05-01"), "from=2024-05-01&csrf=" + overTls.token,
                                    "from=2024-05-01&csrf=" + direct.token.substr(1)}) {
        // The three forms carry no token, a valid token of the other sign-in, and the right token
        // without its first digit.
        auto r = post(direct, "/filter", form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403) << form;
    }
    auto ok = post(direct, "/filter", "from=2024-05-01&to=2024-05-31&game=3&csrf=" + direct.token);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 303);
    // The filter is posted and comes back as a query. The form token must not show up in that
    // address.
    EXPECT_EQ(ok->get_header_value("Location"), base + "/?from=2024-05-01&to=2024-05-31&game=3");

    // A sign-in form without its cookie's double, or a wrong password, signs nobody in.
    auto c = srv->client(false);
    // The password is right here, so the 403 comes from the cookie and the field being different.
    auto forged =
        c.Post((base + "/signin").c_str(), {{"Cookie", "resultsd_form=0123456789abcdef0123456789abcdef"}},
               "username=carla&password=carla-pass&csrf=fedcba9876543210fedcba9876543210",
               "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    // Here cookie and field agree, so the request gets as far as the password check and the answer
    // is 401, not 403.
    auto wrong =
        c.Post((base + "/signin").c_str(), {{"Cookie", "resultsd_form=0123456789abcdef0123456789abcdef"}},
               "username=carla&password=nope&csrf=0123456789abcdef0123456789abcdef",
               "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(setCookie(wrong, "resultsd_signin"));

    // Signing out ends that sign-in only; the other ends at its lifetime.
    auto out = post(direct, "/signout", "csrf=" + direct.token);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    EXPECT_EQ(c.Get((base + "/").c_str(), {{"Cookie", direct.cookie}})->status, 401);
    EXPECT_EQ(c.Get((base + "/").c_str(), {{"Cookie", overTls.cookie}})->status, 200);
    // Exactly the lifetime is enough to end a sign-in; one still valid at that instant fails the
    // next check.
    clock.advance(std::chrono::minutes(30));
    EXPECT_EQ(c.Get((base + "/").c_str(), {{"Cookie", overTls.cookie}})->status, 401);

    // Newest first: one sign-out after two sign-ins. The limit of 10 leaves room for surplus
    // entries to show, so refused attempts, the filter and the expiry must have added none.
    const auto audit = store->audit(10);
    ASSERT_EQ(audit.size(), 3u);
    EXPECT_EQ(audit[0].action, "sign-out");
    EXPECT_EQ(audit[1].action, "sign-in");
    EXPECT_EQ(audit[1].actor, "instructor carla");
}

TEST_P(Dashboard, ResetIsConfirmedArchivedAndAudited) {
    const std::string name = "demo_anna_Game_3_.es3";
    put(name, results("anna", "2024-05-03T14:07:09+02:00", {{2, 1, 0}, {1, 0}}, {false, true}, 50));
    auto s = signIn();
    auto c = srv->client(false);
    auto overview = c.Get((base + "/").c_str(), {{"Cookie", s.cookie}});
    ASSERT_TRUE(overview);
    // The match runs from the label to the closing tag, so bob has to be the whole list; anna has
    // a results file and may not be in it.
    EXPECT_NE(overview->body.find("<strong>Not played yet:</strong> bob</p>"), std::string::npos);
    auto confirm = c.Get((base + "/learners/anna/reset?game=3").c_str(), {{"Cookie", s.cookie}});
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->status, 200);
    EXPECT_NE(confirm->body.find("name=\"confirm\" value=\"yes\""), std::string::npos);
    EXPECT_TRUE(store->stat(name)) << "asking is not resetting";

    // The token is valid and just the confirmation is missing, hence 400 and not 403.
    auto unconfirmed = post(s, "/learners/anna/reset", "game=3&csrf=" + s.token);
    ASSERT_TRUE(unconfirmed);
    EXPECT_EQ(unconfirmed->status, 400);
    auto done = post(s, "/learners/anna/reset", "game=3&confirm=yes&csrf=" + s.token);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 303);
    EXPECT_FALSE(store->stat(name));
    // Sending the same form twice finds no file the second time, and the archive below must still
    // hold one entry.
    auto again = post(s, "/learners/anna/reset", "game=3&confirm=yes&csrf=" + s.token);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 404);

    // The attempt stays on record, marked as reset, and anna may log in for a new play.
    const auto archived = store->archived("demo_");
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].file.info.name, name);
    EXPECT_EQ(archived[0].removedBy, "instructor carla");
    auto page = c.Get((base + "/learners/anna").c_str(), {{"Cookie", s.cookie}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Reset for a retake"), std::string::npos);
    // Anna's choices {2, 1, 0} are shown as "2, 1": the 0 stands for no choice and is left out.
    EXPECT_NE(page->body.find("<td>2, 1</td>"), std::string::npos);
    auto login = srv->client().Post("/results/login", R"({"username":"anna","password":"anna-pass"})",
                                    "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    // Asking for one entry gives the newest, which has to be the reset and not the sign-in before
    // it.
    const auto audit = store->audit(1);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].action, "reset");
    EXPECT_EQ(audit[0].subject, name);
    EXPECT_EQ(audit[0].atMs, clock.now());

    // The CSV keeps it too, with the time of the reset.
    auto csv = c.Get((base + "/export.csv").c_str(), {{"Cookie", s.cookie}});
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8; header=present");
    // The columns are points earned 1 of 2, the time of the reset, then 0 of 1 for the first
    // question and 1 of 1 for the second.
    EXPECT_NE(csv->body.find(",1,2," + server::isoUtc(clock.now()) + ",0,1,1,1\r\n"), std::string::npos)
        << csv->body;
}

TEST(Attempts, SummaryCountsRightFirstTimeRetriesAndNever) {
    // Percentage and answers are set independently, so the expected scores follow from the numbers
    // given here and not from the answers.
    auto row = [](std::string who, std::vector<std::vector<std::int32_t>> answers, std::vector<bool> right,
                  int pct, int duration, bool guest = false) {
        server::ResultRow r;
        r.name.kind = guest ? server::FileKind::GuestResults : server::FileKind::LearnerResults;
        r.name.who = who;
        r.record.username = who;
        r.record.gameID = 3;
        r.record.answers = std::move(answers);
        r.record.results = std::move(right);
        r.record.percentage = pct;
        r.record.duration = duration;
        r.record.dateTime = "2024-05-03T14:07:09+02:00";
        return r;
    };
    const std::vector<server::ResultRow> rows = {
        row("anna", {{2, 1, 0}, {1, 0}}, {false, true}, 50, 100),
        row("anna", {{1, 0, 0}, {1, 0}}, {true, true}, 100, 80), // a second attempt after a reset
        row("bob", {{3, 2, 1}}, {false}, 0, 300),
        row("4711", {{1, 0, 0}}, {true}, 0, 50, true),
    };
    // The 80 is the pass mark: of the scores 50, 100 and 0 one reaches it.
    const auto games = server::summarize(rows, 80);
    ASSERT_EQ(games.size(), 1u);
    const auto& g = games[0];
    // Anna's two attempts make her one learner but two attempts; bob adds one to each, and the
    // guest adds to neither.
    EXPECT_EQ(g.learners, 2u);
    EXPECT_EQ(g.attempts, 3u);
    EXPECT_EQ(g.passed, 1u);
    EXPECT_EQ(g.guestPlays, 1u) << "guests are never scored: they count apart";
    // The median of 0, 50 and 100. For the durations it is the middle of 80, 100 and 300; with the
    // guest's 50 it would be 90.
    EXPECT_DOUBLE_EQ(g.medianScore, 50);
    EXPECT_DOUBLE_EQ(g.medianDuration, 100);
    // Each band is ten points wide: 0 falls into band 0 and 50 into band 5. 100 / 10 would be 10,
    // one past the last band.
    EXPECT_EQ(g.scoreBins[0], 1u);
    EXPECT_EQ(g.scoreBins[5], 1u);
    EXPECT_EQ(g.scoreBins[9], 1u) << "100 % goes into the top band";
    ASSERT_EQ(g.questions.size(), 2u);
    const auto& q1 = g.questions[0];
    // Anna's second attempt is right at once. Her first, {2, 1}, and bob's {3, 2, 1} reach the
    // right choice later and count as retries, although their stored result is false.
    EXPECT_EQ(q1.rightFirst, 1u);
    EXPECT_EQ(q1.afterRetries, 2u);
    EXPECT_EQ(q1.never, 0u);
    // Counts the attempts in which a choice was made at any point: 1 in three, 2 in two, 3 in
    // bob's. firstChoice looks at the first entry alone, which is 2, 1 and 3.
    EXPECT_EQ(q1.chosenBy, (std::map<std::int32_t, std::size_t>{{1, 3}, {2, 2}, {3, 1}}));
    EXPECT_EQ(q1.firstChoice, (std::map<std::int32_t, std::size_t>{{1, 1}, {2, 1}, {3, 1}}));
    const auto& q2 = g.questions[1];
    EXPECT_EQ(q2.rightFirst, 2u);
    EXPECT_EQ(q2.never, 1u) << "bob's record holds no second question";

    // Both ends of the range are inclusive, so a single day given as from and to still matches an
    // attempt on that day.
    server::AttemptFilter f;
    f.from = "2024-05-03";
    f.to = "2024-05-03";
    EXPECT_TRUE(f.matches(rows[0]));
    f.from = "2024-05-04";
    EXPECT_FALSE(f.matches(rows[0]));
    // The month has to exist and the day needs both digits.
    EXPECT_FALSE(server::isDate("2024-13-01"));
    EXPECT_FALSE(server::isDate("2024-05-3"));
}

INSTANTIATE_TEST_SUITE_P(Stores, Dashboard, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         kindName);

} // namespace
