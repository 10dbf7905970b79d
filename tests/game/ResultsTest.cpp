// The result record and its scoring, the answer collector, the save-file names, the login
// check's codes, and the delivery of results (sync of a learner's file, create-only guest files,
// whatever failed kept and retried), against a stand-in of the results server's protocol.
#include "assessment/VR_multichoice.h"
#include "common/Fixture.h"
#include "engine/Calendar.h"
#include "engine/Cloud.h"
#include "engine/RandomSource.h"
#include "engine/SaveStore.h"
#include "results/dataControl.h"
#include "results/gameData.h"
#include "results/saveNames.h"

#include <map>

using namespace engine;
using testing_support::EngineTest;

namespace {

// The results server's protocol (server/README.md), in memory: files with versions, the login
// route's answers, and a hook that answers instead (faults).
class FakeServer {
public:
    struct File {
        std::string content;
        std::int64_t version;
    };
    std::map<std::string, File> files;
    std::map<std::string, std::string> passwords; // user -> password
    // One counter serves all files, so each accepted PUT gets a number not given before. Files a
    // test puts in by hand carry their own version, such as 40, and do not move the counter.
    std::int64_t nextVersion = 1;
    // Answers a request instead of the server when it returns an answer.
    std::function<std::optional<CloudAnswer>(const CloudRequest&)> fault;

    // The token is computed from the name, so a test can work out the expected one without keeping
    // it from the login. The name is padded with zeros, its first 48 characters become hex digits
    // by their code modulo 16, and 48 times "a" follows: "anna" gives 1ee1, then 44 zeros, then
    // the a's.
    static std::string tokenFor(const std::string& user) {
        std::string t = user;
        while (t.size() < 96) t += "0";
        std::string hex;
        for (char c : t.substr(0, 48)) hex += "0123456789abcdef"[static_cast<unsigned char>(c) % 16];
        return hex + std::string(48, 'a');
    }

    CloudAnswer answer(const CloudRequest& r) {
        // The hook sees every request first. When it returns nothing the request goes on to the
        // normal routes, so a test can fail PUTs alone and leave logins working.
        if (fault)
            if (auto a = fault(r)) return *a;
        const std::string base = "http://results.test/results";
        // The base is cut off by length without a comparison, so requests have to be addressed to
        // this base. What is left starts with a slash, such as /login.
        const std::string route = r.url.substr(base.size());
        // Names are compared exactly, letter case included, and the first match wins. A missing
        // header gives an empty string, which the checks below treat as no condition.
        auto header = [&](const char* name) -> std::string {
            for (auto& [k, v] : r.headers)
                if (k == name) return v;
            return {};
        };
        // This short description answers a timestamp request and a successful PUT, so a client can
        // learn a version without fetching the content.
        auto describe = [](const std::string& name, const File& f) {
            return nlohmann::json{{"name", name}, {"version", f.version}, {"size", f.content.size()}}.dump();
        };
        if (route == "/login") {
            auto body = nlohmann::json::parse(r.body);
            const std::string user = body["username"], password = body["password"];
            // The stored results are looked for before the password is compared. A learner who has
            // played therefore gets 409 with a wrong password too, and even when the name is not
            // in the password table.
            if (files.count("demo_" + user + "_Game_3_.es3")) return {409, {}, R"({"outcome":"played"})", {}};
            auto it = passwords.find(user);
            // An unknown name and a wrong password get the same 403, so the client can't tell them
            // apart.
            if (it == passwords.end() || it->second != password)
                return {403, {}, R"({"outcome":"refused"})", {}};
            nlohmann::json ok{{"outcome", "ok"},
                              {"token", tokenFor(user)},
                              {"resultsFile", "demo_" + user + "_Game_3_.es3"},
                              {"key", user}};
            return {200, {}, ok.dump(), {}};
        }
        const bool stamp = route.starts_with("/timestamps/");
        // The name is what follows the second slash: in /timestamps/demoGames.es3 that slash is at
        // position 11, which leaves demoGames.es3. The first part decides only between description
        // and content, and only for a GET.
        const std::string name = route.substr(route.find('/', 1) + 1);
        auto it = files.find(name);
        if (r.method == "GET") {
            if (it == files.end()) return {404, {}, R"({"error":"no such file"})", {}};
            return {200,
                    {},
                    stamp ? describe(name, it->second) : it->second.content,
                    {{"X-File-Version", std::to_string(it->second.version)}}};
        }
        // PUT
        if (header("If-None-Match") == "*" && it != files.end())
            return {412, {}, R"({"error":"version conflict"})", {}};
        // The version is compared in its quoted form, so a file at version 40 needs the header
        // value "40" with the quotes. A file that does not exist fails the condition as well.
        // Without the header the write is not tied to a version.
        if (auto match = header("If-Match");
            !match.empty() &&
            (it == files.end() || match != "\"" + std::to_string(it->second.version) + "\""))
            return {412, {}, R"({"error":"version conflict"})", {}};
        // Guest files accept nothing but create-only writes. A client that forgets the header gets
        // 428 even when the name is free, so the mistake shows without a collision.
        if (name.find("_Guest_") != std::string::npos && header("If-None-Match") != "*")
            return {428, {}, {}, {}};
        // This has to be settled before the next line, because indexing the map inserts an entry
        // for a new name.
        const bool created = it == files.end();
        File& f = files[name];
        f = {r.body, nextVersion++};
        return {created ? 201 : 200, {}, describe(name, f), {}};
    }
};

bool hasHeader(const CloudRequest& r, const std::string& name, const std::string& value) {
    return std::find(r.headers.begin(), r.headers.end(), std::pair{name, value}) != r.headers.end();
}

class ResultsTest : public EngineTest {
protected:
    FakeServer server;
    ScriptedCloud* cloud = nullptr;
    SaveStore* store = nullptr;
    dataControl* controller = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        cloud = &world().services().install(std::make_unique<ScriptedCloud>());
        // The lambda looks at the server on each request, so a test can change files, passwords or
        // the fault hook midway and the next request meets the new state.
        cloud->answer = [this](const CloudRequest& r) { return server.answer(r); };
        store = world().service<SaveStore>();
        // The last value is the offset from UTC in minutes: 120 appears in the records as +02:00.
        world().services().install(std::make_unique<FixedCalendar>(LocalDateTime{2024, 5, 3, 14, 7, 9, 120}));
        // These are the guest numbers in the order they are drawn. The first guest file tries
        // 4711, and 4712 is drawn when that one is taken.
        world().services().install(
            std::make_unique<ScriptedRandom>(std::vector<std::uint32_t>{4711, 4712, 4713}));
        Object& o = world().createObject("DataControl");
        controller = &o.addComponent<dataControl>();
        // The prefix and the game number make up the file names the tests expect, such as
        // demo_anna_Game_3_.es3. They are set before the first frame runs.
        controller->projectPrefix = "demo";
        controller->gameId = 3;
        dataControl::gameID = 3;
        step();
    }
    // Frames until the routines have had their answers.
    void settle(int frames = 12) {
        // Answers are awaited before each frame, so a routine that sends one request after another
        // can advance by an answer per frame. Twelve frames leave room for a chain such as a login
        // followed by the delivery of a waiting file.
        for (int i = 0; i < frames; ++i) {
            cloud->waitForAnswers();
            step();
        }
    }
    // The name and password stay in the static fields afterwards, so a following finish() records
    // its play under the user of the last login. The returned code is read after the answers have
    // come in.
    std::int32_t loginAs(const std::string& user, const std::string& password) {
        dataControl::username = user;
        dataControl::password = password;
        dataControl::login();
        settle();
        return dataControl::connectionState;
    }
    // Plays a record with these results and ends the game.
    void finish(std::vector<bool> answers) {
        // A right answer is one choice where one is expected, {1, 0}. A wrong one is {2, 1}, two
        // choices for the same question. The record takes the user name that is set when this is
        // called.
        dataControl::makeNewgame();
        for (bool right : answers)
            dataControl::addAnswer(right ? std::vector<std::int32_t>{1, 0} : std::vector<std::int32_t>{2, 1},
                                   1);
        dataControl::saveResults();
        settle();
    }
    // Keeps the order of the lines and drops the other channels, so a test can compare the whole
    // course of a play or look at its last event.
    std::vector<std::string> resultsLines() const {
        std::vector<std::string> out;
        for (auto& l : engine::world().transcript().lines())
            if (l.channel == "results") out.push_back(l.text);
        return out;
    }
};

// The result depends on how many entries are not zero, not on which position was pressed: {2, 0,
// 0} holds one choice and matches 1, {3, 2, 0} holds two and does not. No choice is right when
// none is expected.
TEST(Scoring, GetResultCountsTheChoicesMade) {
    EXPECT_TRUE(dataControl::getResult({2, 0, 0}, 1));
    EXPECT_FALSE(dataControl::getResult({3, 2, 0}, 1));
    EXPECT_TRUE(dataControl::getResult({0, 0}, 0));
}

TEST_F(EngineTest, GetPercentageRoundsHalfToEvenAndLogsItsWork) {
    struct Case {
        // The halves show the rounding: 1 of 8 is 12.5 and goes down to 12, 3 of 8 is 37.5 and
        // goes up to 38, 5 of 8 is 62.5 and goes down to 62. An empty list gives 0 instead of
        // dividing by zero.
        int right, of, percent;
    } cases[] = {{0, 0, 0},  {1, 1, 100}, {1, 3, 33}, {2, 3, 67},
                 {1, 8, 12}, {3, 8, 38},  {5, 8, 62}, {0, 4, 0}};
    for (auto& c : cases) {
        std::vector<bool> results(static_cast<std::size_t>(c.of), false);
        for (int i = 0; i < c.right; ++i) results[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(dataControl::getPercentage(results), c.percent) << c.right << " of " << c.of;
    }
    const auto at = log().find("1 out of 8");
    // The test has to stop here when the line is missing, since npos + 1 wraps to 0 and the check
    // below would read the first log line.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log().lines()[at + 1].text, "12%");
}

TEST_F(ResultsTest, TheRecordOfAPlay) {
    dataControl::username = "guest";
    dataControl::isVr = false;
    dataControl::makeNewgame();
    EXPECT_TRUE(log().hasLine("Created new saveData guest"));
    const Save& r = *dataControl::saveData;
    EXPECT_EQ(r.username, "guest");
    EXPECT_EQ(r.dateTime, "2024-05-03T14:07:09+02:00");
    EXPECT_EQ(r.gameID, 3);
    EXPECT_EQ(r.duration, 0);
    EXPECT_TRUE(r.answers.empty() && r.results.empty());
    EXPECT_EQ(r.percentage, 0);
    EXPECT_EQ(r.platform, "Android");
    dataControl::isVr = true;
    // The platform is fixed when the record is made, so changing isVr needs a new game to show.
    // From here the record is read through saveData again, because r was bound before this call.
    dataControl::makeNewgame();
    EXPECT_EQ(dataControl::saveData->platform, "Oculus GO");
    // Comparing the whole document also pins the field names and catches a field that is added or
    // lost. The order of the fields does not matter to the comparison.
    EXPECT_EQ(toJson(*dataControl::saveData),
              nlohmann::json::parse(R"({"username":"guest","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,
                "duration":0,"answers":[],"results":[],"percentage":0,"platform":"Oculus GO"})"));
}

TEST_F(ResultsTest, TheCollectorRecordsChoicesUntilTheRightOne) {
    // The recorded list has one place per button, filled in the order of the presses and padded
    // with zeros. In {3, 3, 1} the repeated press is recorded once, which gives {3, 1, 0}. That is
    // still wrong, as two choices were made where one was expected.
    struct Case {
        std::vector<int> presses; // button positions, 1 and up; button 1 is right
        std::vector<std::int32_t> recorded;
        bool right;
    } cases[] = {{{2, 1}, {2, 1, 0}, false}, {{1}, {1, 0, 0}, true}, {{3, 3, 1}, {3, 1, 0}, false}};
    for (auto& c : cases) {
        dataControl::makeNewgame();
        Object& group = world().createObject("Question");
        // The collector has to be created before the buttons. It is then child 0 of the group and
        // button n is child n, which lets the presses below use the position as the index.
        auto& collector = world().createObject("Answers", &group).addComponent<gameData>();
        collector.numberOfAnswers = 1;
        for (int i = 1; i <= 3; ++i)
            world()
                .createObject("Button " + std::to_string(i), &group)
                .addComponent<VR_multichoice>()
                .correct = i == 1;
        for (int p : c.presses)
            group.child(0)->sendMessage("getAnswer", ObjectRef(group.child(static_cast<std::size_t>(p))));
        // One question leaves one entry however many buttons were pressed, because the choices are
        // collected until the right one comes.
        ASSERT_EQ(dataControl::saveData->answers.size(), 1u);
        EXPECT_EQ(dataControl::saveData->answers[0], c.recorded);
        EXPECT_EQ(dataControl::saveData->results[0], c.right);
        group.destroy();
        step();
    }
    EXPECT_TRUE(log().hasLine("stats 3"));
    EXPECT_TRUE(log().hasLine("> Saved question 1"));
    EXPECT_EQ(resultsLines().front(), "saved question 1");
}

TEST(SaveNames, FilesKeysAndSyncNames) {
    EXPECT_EQ(resultsFileName("demo", "anna", 3), "demo_anna_Game_3_.es3");
    EXPECT_EQ(resultsSyncName("anna", 3), "_anna_Game_3_");
    EXPECT_EQ(syncFileName("demo", resultsSyncName("anna", 3)), "demo_anna_Game_3_.es3");
    EXPECT_EQ(userFileName("demo"), "demoUserLogin.es3");
    EXPECT_EQ(gamesFileName("demo"), "demoGames.es3");
    EXPECT_EQ(guestResultsFileName("demo", "4711", 3), "demo_4711_Guest_3_.es3");
    // The way back from a file name to its user works only when both the prefix and the game
    // number agree. Files of another game or project give no user.
    EXPECT_EQ(resultsFileUser("demo_anna_Game_3_.es3", "demo", 3), "anna");
    EXPECT_EQ(resultsFileUser("demo_anna_Game_4_.es3", "demo", 3), std::nullopt);
    EXPECT_EQ(resultsFileUser("other_anna_Game_3_.es3", "demo", 3), std::nullopt);
    EXPECT_EQ(guestFileNumber("demo_4711_Guest_3_.es3", "demo", 3), "4711");
    // The part between prefix and marker must be a number, so a name that merely has the guest
    // form is not taken for a guest's file.
    EXPECT_EQ(guestFileNumber("demo_x_Guest_3_.es3", "demo", 3), std::nullopt);
    // Refused are the empty name, a leading dot, two dots in a row, a space, a slash, letters
    // outside ASCII and the two markers. A marker inside a user name would make it unclear where
    // the name ends in a results file.
    for (const char* bad :
         {"", ".anna", "an..na", "an na", "a/b", "x_Game_y", "x_Guest_y", "\xc3\xa9t\xc3\xa9"})
        EXPECT_FALSE(isAllowedUserName(bad)) << bad;
    EXPECT_FALSE(isAllowedUserName(std::string(65, 'a')));
    for (const char* good : {"anna", "Anna.B-1", "a@b.org", "a_b"})
        EXPECT_TRUE(isAllowedUserName(good)) << good;
}

TEST_F(ResultsTest, LoginAnswersMapToTheCodesTheMenuShows) {
    server.passwords = {{"anna", "anna-pass"}, {"bert", "bert-pass"}};
    // The content does not matter here: the login route asks only whether the file exists.
    server.files["demo_bert_Game_3_.es3"] = {"{}", 1};
    // Starting from another code than 0 shows that login() itself sets the pending state, before
    // any frame has run.
    dataControl::connectionState = -1;
    dataControl::username = "anna";
    dataControl::password = "anna-pass";
    dataControl::login();
    EXPECT_EQ(dataControl::connectionState, 0) << "pending until the server answers";
    settle();
    EXPECT_EQ(dataControl::connectionState, 1);
    EXPECT_TRUE(log().hasLine("User anna exists"));
    EXPECT_EQ(loginAs("anna", "wrong-pass"), -1);
    EXPECT_EQ(loginAs("Anna", "anna-pass"), -1) << "another letter case";
    EXPECT_EQ(loginAs("nobody", "anna-pass"), -1);
    EXPECT_EQ(loginAs("bert", "anything"), -2) << "played, whatever the password";
    EXPECT_TRUE(log().contains("A saved game was found"));

    // A request that went out but got no usable verdict on the password ends in -3, whatever its
    // status. Status 0 stands for no HTTP answer at all.
    struct Fault {
        int status;
        const char* why;
    } faults[] = {{429, "throttled"},
                  {401, "wrong key"},
                  {503, "store failure"},
                  {500, "server fault"},
                  {0, "no answer"}};
    for (auto& f : faults) {
        server.fault = [&f](const CloudRequest&) {
            return CloudAnswer{f.status, "connection reset", "{}", {}};
        };
        EXPECT_EQ(loginAs("anna", "anna-pass"), -3) << f.why;
    }
    server.fault = nullptr;

    // The count is taken before three logins that must end on the device. Two names break the
    // rules for user names and the third attempt is offline, which gives -1 and not the -3 of a
    // request without an answer.
    const auto sent = cloud->requests.size();
    EXPECT_EQ(loginAs("bad name", "anna-pass"), -1);
    EXPECT_EQ(loginAs("x_Game_y", "anna-pass"), -1);
    dataControl::noConnection = true;
    EXPECT_EQ(loginAs("anna", "anna-pass"), -1) << "offline";
    EXPECT_EQ(cloud->requests.size(), sent) << "nothing was sent for these";
    // Checked last so that it covers the accepted, refused, faulty and offline attempts above.
    EXPECT_FALSE(log().contains("anna-pass")) << "the password is never logged";
}

TEST_F(ResultsTest, ALearnersResultsArriveWithTheirTokenAndTheNextLoginGetsMinusTwo) {
    server.passwords = {{"anna", "anna-pass"}};
    ASSERT_EQ(loginAs("anna", "anna-pass"), 1);
    finish({true, true, false});
    ASSERT_TRUE(server.files.count("demo_anna_Game_3_.es3"));
    // The record sits under the user's name at the top of the file. Two right answers of three
    // give 66.7, stored as 67.
    auto stored = nlohmann::json::parse(server.files["demo_anna_Game_3_.es3"].content);
    EXPECT_EQ(stored["anna"]["percentage"], 67);
    EXPECT_EQ(stored["anna"]["answers"], nlohmann::json::parse("[[1,0],[1,0],[2,1]]"));
    EXPECT_EQ(stored["anna"]["results"], nlohmann::json::parse("[true,true,false]"));
    // The login request does not carry the file name in its address and is passed over. The other
    // requests for this file, reads included, must show the token that the login handed out.
    for (auto& r : cloud->requests) {
        if (r.url.find("demo_anna_Game_3_") != std::string::npos) {
            EXPECT_TRUE(hasHeader(r, "Authorization", "Bearer " + FakeServer::tokenFor("anna")))
                << r.method << " " << r.url;
        }
    }
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3")) << "removed once it arrived";
    EXPECT_EQ(dataControl::lastUser, "");
    EXPECT_TRUE(log().hasLine("Removed user data file"));
    // The full list pins the order as well: the percentage is settled before the upload, and the
    // upload is reported once.
    EXPECT_EQ(resultsLines(),
              (std::vector<std::string>{"saved question 1", "saved question 2", "saved question 3",
                                        "percentage 67", "uploaded demo_anna_Game_3_.es3"}));
    // The right password no longer helps, because the server now holds the file and answers 409.
    EXPECT_EQ(loginAs("anna", "anna-pass"), -2);
}

TEST_F(ResultsTest, AFailedUploadKeepsTheFileAndTheLearnersLoginAnswersMinusTwoUntilItArrives) {
    server.passwords = {{"anna", "anna-pass"}};
    ASSERT_EQ(loginAs("anna", "anna-pass"), 1);
    // Only writes fail. Reads and logins still reach the server, so the failure is the store's and
    // not a lost connection.
    server.fault = [](const CloudRequest& r) -> std::optional<CloudAnswer> {
        if (r.method == "PUT") return CloudAnswer{503, {}, R"({"error":"store unavailable"})", {}};
        return std::nullopt;
    };
    finish({true});
    EXPECT_TRUE(store->fileExists("demo_anna_Game_3_.es3")) << "kept until it arrives";
    EXPECT_TRUE(log().contains("HTTP 503: store unavailable syncing _anna_Game_3_"));
    EXPECT_EQ(resultsLines().back(), "upload pending demo_anna_Game_3_.es3");
    // The server has no file of this learner and would refuse this password with 403, which is -1.
    // The -2 therefore comes from the file waiting on the device.
    EXPECT_EQ(loginAs("anna", "wrong"), -2) << "while it waits";

    // Back at the menu with the server back: the pending file goes with this run's token.
    server.fault = nullptr;
    // Returning to the menu is what sends waiting files again. No new login is needed, as the
    // token from the start of the test is still held.
    dataControl::starting();
    settle();
    EXPECT_TRUE(server.files.count("demo_anna_Game_3_.es3"));
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
    EXPECT_EQ(resultsLines().back(), "uploaded demo_anna_Game_3_.es3");
}

TEST_F(ResultsTest, AResultThatArrivedWithoutItsAnswerIsNotSentTwice) {
    server.passwords = {{"anna", "anna-pass"}};
    ASSERT_EQ(loginAs("anna", "anna-pass"), 1);
    // The upload reaches the server but the answer is lost on the way.
    server.fault = [this](const CloudRequest& r) -> std::optional<CloudAnswer> {
        if (r.method != "PUT") return std::nullopt;
        server.fault = nullptr;
        server.answer(r);
        // The file is stored by now, but the client sees a status of 0 and has to treat the upload
        // as failed.
        return CloudAnswer{0, "connection reset by peer", {}, {}};
    };
    finish({true});
    EXPECT_TRUE(store->fileExists("demo_anna_Game_3_.es3"));
    // Every accepted PUT takes a new number, so an unchanged version after the next sync proves
    // that the file was not written a second time.
    const auto version = server.files["demo_anna_Game_3_.es3"].version;
    dataControl::starting();
    settle();
    EXPECT_EQ(server.files["demo_anna_Game_3_.es3"].version, version)
        << "the server's copy was not written again";
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
}

TEST_F(ResultsTest, ResultsTheServerGotFromElsewhereInTheMeantimeStand) {
    server.passwords = {{"anna", "anna-pass"}};
    ASSERT_EQ(loginAs("anna", "anna-pass"), 1);
    // The file appears after the login, since a login with it in place would have given -2 and no
    // token. Version 40 is far from the counter's next number, so an overwrite would be noticed at
    // once.
    server.files["demo_anna_Game_3_.es3"] = {R"({"anna":{"from":"another device"}})", 40};
    finish({true});
    EXPECT_EQ(server.files["demo_anna_Game_3_.es3"].version, 40) << "the server's copy stands";
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
    EXPECT_TRUE(log().contains("The server already held other results of anna"));
    // After a delivery or a failure the last line would be an upload line. Here the percentage
    // stays last, and the local copy is dropped in favour of the server's.
    EXPECT_EQ(resultsLines().back(), "percentage 100") << "nothing was uploaded";
}

TEST_F(ResultsTest, ALearnerWaitingFromAnEarlierRunUploadsWithTheNextLogin) {
    // Left by an earlier run: no token in this run.
    Save r;
    r.username = "anna";
    r.dateTime = "2024-05-02T10:00:00+02:00";
    r.gameID = 3;
    r.platform = "Android";
    // The record is saved under the user's name, the same layout that finish() leaves behind, so
    // the sync finds it like any waiting result.
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "anna", toJson(r)));
    server.passwords = {{"anna", "anna-pass"}};
    dataControl::starting();
    settle();
    EXPECT_FALSE(server.files.count("demo_anna_Game_3_.es3")) << "no token yet";
    // The server has no file yet and accepts the password with a token. The code is still -2,
    // because the device holds a finished play, and the token is used to deliver that file.
    EXPECT_EQ(loginAs("anna", "anna-pass"), -2);
    EXPECT_TRUE(server.files.count("demo_anna_Game_3_.es3")) << "the login's token delivered it";
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
    EXPECT_EQ(loginAs("anna", "anna-pass"), -2);

    // Held by the server already (sent from elsewhere): the local copy goes at the login.
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "anna", toJson(r)));
    // The server answers 409 before it looks at the password, so the local copy is cleared even
    // with a wrong one and without a token.
    EXPECT_EQ(loginAs("anna", "x"), -2);
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
}

TEST_F(ResultsTest, AGuestFileIsCreatedUnderARandomNumberAndANewOneWhenTaken) {
    // This takes the first number the scripted source will give. The create-only PUT for 4711 is
    // answered with 412, and the next number, 4712, is tried.
    server.files["demo_4711_Guest_3_.es3"] = {R"({"guest":{"username":"4711"}})", 1}; // another guest's
    dataControl::connectionState = 2;
    dataControl::username = "guest";
    finish({true});
    ASSERT_TRUE(server.files.count("demo_4712_Guest_3_.es3"));
    auto doc = nlohmann::json::parse(server.files["demo_4712_Guest_3_.es3"].content);
    // The record carries the number in place of the name "guest", matching the file it is stored
    // in. The one right answer is in the results, while the percentage of a guest's record stays
    // 0.
    EXPECT_EQ(doc["guest"]["username"], "4712");
    EXPECT_EQ(doc["guest"]["percentage"], 0);
    EXPECT_EQ(doc["guest"]["results"], nlohmann::json::parse("[true]"));
    EXPECT_EQ(server.files["demo_4711_Guest_3_.es3"].content, R"({"guest":{"username":"4711"}})")
        << "never replaced";
    EXPECT_TRUE(store->fileNames(Shelf::Pending).empty());
    EXPECT_TRUE(log().hasLine("Saved guest data"));
    EXPECT_EQ(resultsLines().back(), "uploaded demo_4712_Guest_3_.es3");
    // This includes the refused attempt for 4711. Had that one gone out without the condition, it
    // could have replaced the other guest's file.
    for (auto& r : cloud->requests) {
        if (r.method == "PUT") {
            EXPECT_TRUE(hasHeader(r, "If-None-Match", "*"));
        }
    }
}

TEST_F(ResultsTest, AGuestFileThatFailedWaitsAndArrivesOnceAtTheNextStart) {
    dataControl::connectionState = 2;
    dataControl::username = "guest";
    // First the server is down; then an upload arrives but its answer is lost.
    server.fault = [](const CloudRequest&) { return CloudAnswer{0, "connection refused", {}, {}}; };
    finish({false});
    // The number is part of the waiting file's name, so later attempts use 4711 again and do not
    // draw a new one.
    EXPECT_EQ(store->fileNames(Shelf::Pending), std::vector<std::string>{"demo_4711_Guest_3_.es3"});
    EXPECT_EQ(resultsLines().back(), "upload pending demo_4711_Guest_3_.es3");
    server.fault = [this](const CloudRequest& r) -> std::optional<CloudAnswer> {
        if (r.method != "PUT") return std::nullopt;
        server.fault = nullptr;
        server.answer(r);
        return CloudAnswer{0, "connection reset by peer", {}, {}};
    };
    dataControl::starting();
    settle();
    EXPECT_EQ(store->fileNames(Shelf::Pending).size(), 1u);
    // The file is already on the server, so a create-only write would meet its own earlier copy.
    // It must count as delivered, not as a number taken by another guest, which would leave a
    // second file under 4712.
    dataControl::starting();
    settle();
    EXPECT_TRUE(store->fileNames(Shelf::Pending).empty());
    std::size_t guests = 0;
    // The comparison adds 1 for a guest file and 0 for another, so the sum is the number of guest
    // files.
    for (auto& [name, f] : server.files) guests += name.find("_Guest_") != std::string::npos;
    EXPECT_EQ(guests, 1u) << "exactly once";
    EXPECT_EQ(resultsLines().back(), "uploaded demo_4711_Guest_3_.es3");
}

TEST_F(ResultsTest, TheGamesFileIsSyncedWithTheIndicatorAndNoAddressInTheLog) {
    Object& indicator = world().createObject("sync");
    server.files["demoGames.es3"] = {R"({"level":"Area1"})", 7};
    dataControl::starting();
    // Checked before any frame runs: the indicator is switched on inside the call itself and goes
    // off after the answers.
    EXPECT_TRUE(indicator.activeSelf()) << "shown while it syncs";
    settle();
    EXPECT_FALSE(indicator.activeSelf());
    EXPECT_EQ(store->load("demoGames.es3", "level"), "Area1");
    EXPECT_TRUE(log().hasLine("**Sync path: <server>/results"));
    EXPECT_TRUE(log().hasLine("Synced Games"));
    // The host and the key are searched for in the whole log, so a new message that prints a
    // request address would fail here.
    for (auto& line : log().lines()) {
        EXPECT_EQ(line.text.find("results.test"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("test-key"), std::string::npos) << line.text;
    }
    for (auto& r : cloud->requests)
        EXPECT_EQ(r.url.find("UserLogin"), std::string::npos) << "never the user file";

    // A second sync without an answer must neither empty nor remove the file fetched by the first
    // one.
    server.fault = [](const CloudRequest&) { return CloudAnswer{0, "connection refused", {}, {}}; };
    dataControl::starting();
    settle();
    EXPECT_TRUE(log().hasLine("no answer: connection refused syncing Games"));
    EXPECT_EQ(store->load("demoGames.es3", "level"), "Area1") << "the device keeps what it has";
}

TEST_F(ResultsTest, OnlyTheControllerInUseRemovesTheLocalFilesAndOnlyAtExit) {
    ASSERT_TRUE(store->save("demoGames.es3", "k", 1));
    ASSERT_TRUE(store->save("demoUserLogin.es3", "k", 1));
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "anna", 1));
    Object& second = world().createObject("DataControl 2");
    second.addComponent<dataControl>().projectPrefix = "demo";
    // Creating a component takes over the static instance at once, without a frame in between. The
    // first controller is then no longer the one in use.
    EXPECT_EQ(dataControl::instance.get(), second.getComponent<dataControl>()) << "the one created last";
    controller->gameObject().destroy();
    step();
    EXPECT_TRUE(store->fileExists("demoGames.es3")) << "destroyed, not at exit, not in use";
    // At shutdown the remaining controller removes the games file and the user file of its prefix.
    // The results file stays, because it may be the only copy of a play that has not arrived.
    world().shutdown();
    EXPECT_FALSE(store->fileExists("demoGames.es3"));
    EXPECT_FALSE(store->fileExists("demoUserLogin.es3"));
    EXPECT_TRUE(store->fileExists("demo_anna_Game_3_.es3")) << "results wait for their upload";
}

} // namespace
