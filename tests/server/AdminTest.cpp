// The admin tool: its commands on each store, and the executable's exit codes.
#include "admin.h"

#include "Support.h"
#include "server/names.h"
#include "server/passwords.h"
#include "server/records.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace testsupport;

namespace {

// Runs the admin tool in two ways: in process on a SQLite and a PostgreSQL store, and as the built
// executable, whose exit codes are read through a shell. The store tests seed files, tokens or
// sign-ins, call the tool, then look at the store as well as the tool's text, so a command that
// reports success without acting is caught. Result files come from this helper, which writes the
// percentage as given and does not derive it from the results.
std::string record(const std::string& user, int game, std::vector<bool> results, int percentage) {
    // Starts as an explicit array so that empty results give [] and not null. A right answer is
    // stored as [1, 0] and a wrong one as [2, 1], so {true, false, true} becomes
    // [[1,0],[2,1],[1,0]].
    nlohmann::json answers = nlohmann::json::array();
    for (std::size_t i = 0; i < results.size(); ++i)
        answers.push_back({results[i] ? 1 : 2, results[i] ? 0 : 1});
    nlohmann::json r{{"username", user},         {"dateTime", "2024-05-03T14:07:09+02:00"},
                     {"gameID", game},           {"duration", 60},
                     {"answers", answers},       {"results", results},
                     {"percentage", percentage}, {"platform", "Android"}};
    return nlohmann::json{{user == "guest" ? "guest" : user, r}}.dump();
}

// Fixture for the tests that run once per store kind; the suite is instantiated further down.
class AdminTool : public StoreTest {
protected:
    void put(const std::string& name, const std::string& content) {
        // Writes whatever is stored already. A fatal failure here returns from put alone, so the
        // calling test goes on to its next line.
        ASSERT_NE(store->write(name, content, server::WriteCondition::always(), 1).outcome,
                  server::WriteOutcome::Conflict);
    }
};

// The last argument of addUser decides what happens to a name already taken: false refuses it,
// true replaces the password.
TEST_P(AdminTool, UsersAreAddedWithHashesAndRemoved) {
    admin::Admin tool(*store, "demo");
    tool.addUser("anna", "first", false);
    tool.addUser("bob", "second", false);
    EXPECT_EQ(tool.userNames(), (std::vector<std::string>{"anna", "bob"}));
    // Written as try and catch because EXPECT_THROW would check the exception's type but not its
    // exit code.
    try {
        tool.addUser("anna", "again", false);
        ADD_FAILURE() << "a second add of the same user went through";
    } catch (const admin::AdminError& e) {
        EXPECT_EQ(e.code(), admin::exitBadContent);
    }
    tool.addUser("anna", "changed", true);

    auto file = store->get("demoUserLogin.es3");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->content.find("changed"), std::string::npos) << "the password is stored in clear";
    auto users = server::parseUserFile(file->content);
    ASSERT_TRUE(users);
    EXPECT_TRUE(server::verifyPassword(users->at("anna").password, "changed"));

    // A new password or a removal ends the user's logins; storing a token drops the expired ones.
    store->putToken({"old", "digest", "carl", "file", 5}, 0);
    // These are stored at time 10, past the expiry of 5 given to "old", so the first of them
    // already drops it. Their own expiry of 1'000'000 keeps them alive until the tool ends them.
    for (const char* id : {"a1", "a2", "b1"})
        store->putToken({id, "digest", id[0] == 'a' ? "anna" : "bob", "file", 1'000'000}, 10);
    EXPECT_FALSE(store->getToken("old"));
    tool.addUser("anna", "changed again", true);
    EXPECT_FALSE(store->getToken("a1"));
    EXPECT_FALSE(store->getToken("a2"));
    // Bob's login must outlive Anna's password change; the assert guards the dereference on the
    // next line.
    ASSERT_TRUE(store->getToken("b1"));
    EXPECT_EQ(store->getToken("b1")->user, "bob");

    tool.removeUser("bob");
    EXPECT_FALSE(store->getToken("b1"));
    EXPECT_EQ(tool.userNames(), std::vector<std::string>{"anna"});
    EXPECT_THROW(tool.removeUser("bob"), admin::AdminError);
    // User names become part of result file names, so one with path parts is refused.
    EXPECT_THROW(tool.addUser("../evil", "x", false), admin::AdminError);
}

TEST_P(AdminTool, ResultsListedExportedAndReset) {
    put("demo_anna_Game_3_.es3", record("anna", 3, {true, false, true}, 67));
    put("demo_bob_Game_4_.es3", record("bob", 4, {false}, 0));
    put("demo_-77_Guest_3_.es3", record("guest", 3, {true}, 0));
    put("other_carl_Game_3_.es3", record("carl", 3, {true}, 100)); // another project
    admin::Admin tool(*store, "demo");

    // Four files are stored but three carry the demo prefix. Game 3 then matches Anna and the
    // guest, and the name "anna" matches one file.
    EXPECT_EQ(tool.results({}).size(), 3u);
    EXPECT_EQ(tool.results({std::nullopt, 3}).size(), 2u);
    EXPECT_EQ(tool.results({"anna", std::nullopt}).size(), 1u);

    std::ostringstream show;
    tool.showResult("anna", 3, false, show);
    EXPECT_NE(show.str().find("score: 67% (2 of 3)"), std::string::npos) << show.str();
    EXPECT_NE(show.str().find("[2, 1]              wrong"), std::string::npos) << show.str();

    std::ostringstream csv;
    tool.exportCsv({}, csv);
    // The row holds duration 60, score 67 and 2 right answers of 3, and ends in CRLF.
    EXPECT_NE(csv.str().find("demo_anna_Game_3_.es3,learner,anna,3,2024-05-03T14:07:09+02:00,60,67,Android,2,"
                             "3,,1,1,0,1,1,1\r\n"),
              std::string::npos)
        << csv.str();
    EXPECT_EQ(csv.str().find("carl"), std::string::npos);

    tool.resetAttempt("anna", 3);
    EXPECT_FALSE(store->stat("demo_anna_Game_3_.es3"));
    // The first reset removed the file, so a second one has nothing to act on and must say so with
    // its own exit code.
    try {
        tool.resetAttempt("anna", 3);
        ADD_FAILURE() << "reset of a missing file went through";
    } catch (const admin::AdminError& e) {
        EXPECT_EQ(e.code(), admin::exitNoInput);
    }
    // The reset keeps the attempt in the archive and says who did it in the audit log.
    ASSERT_EQ(store->archived("demo_").size(), 1u);
    EXPECT_EQ(store->archived("demo_")[0].removedBy, "results-admin");
    std::ostringstream audit;
    tool.printAudit(10, audit);
    EXPECT_NE(audit.str().find("results-admin  reset  demo_anna_Game_3_.es3  anna may play game 3 again"),
              std::string::npos)
        << audit.str();
}

// Covers instructor accounts, whose sign-ins end with a new password or a removal, then the outbox
// path from queued to claimed, rejected and pending again.
TEST_P(AdminTool, InstructorsAndTheOutbox) {
    admin::Admin tool(*store, "demo");
    tool.addInstructor("carla", "first", false);
    EXPECT_THROW(tool.addInstructor("carla", "again", false), admin::AdminError);
    store->putSignIn({"s1", "digest", "carla", 1, 1'000'000}, 1);
    tool.addInstructor("carla", "second", true);
    EXPECT_FALSE(store->getSignIn("s1")) << "a new password ends the sign-ins made with the old one";
    EXPECT_TRUE(server::verifyPassword(store->getInstructor("carla")->hash, "second"));
    store->putSignIn({"s2", "digest", "carla", 1, 1'000'000}, 1);
    tool.removeInstructor("carla");
    EXPECT_FALSE(store->getSignIn("s2"));
    EXPECT_TRUE(tool.instructorNames().empty());
    EXPECT_THROW(tool.removeInstructor("carla"), admin::AdminError);
    EXPECT_THROW(tool.exportXapi({}, std::cout), admin::AdminError) << "xAPI needs [xapi] homepage";

    // Refused attempts stay in the outbox until asked to go again.
    store->write("demo_anna_Game_3_.es3", record("anna", 3, {true}, 100), server::WriteCondition::always(), 5,
                 server::Outbox::Queue);
    // Claiming counts as a send, which is why the status below reads "1 sends" although nothing
    // goes over a network here.
    auto claimed = store->claimOutbox(5, 1000, 10);
    ASSERT_EQ(claimed.size(), 1u);
    store->finishOutbox(claimed[0].id, server::OutboxState::Rejected, 6, "400 bad statement");
    std::ostringstream status;
    tool.printOutbox(status);
    EXPECT_EQ(status.str(),
              "pending: 0\nsent: 0\nrejected: 1\n  demo_anna_Game_3_.es3 version 1, 1 sends, last: 400 "
              "bad statement\n");
    // Returns how many entries it moved from rejected back to pending.
    EXPECT_EQ(tool.retryRejected(), 1u);
    EXPECT_EQ(store->outbox(server::OutboxState::Pending).size(), 1u);
}

TEST_P(AdminTool, ControlCharactersFromRecordsReachTheTerminalEscaped) {
    // Uploaded by a game client with the shared key, then looked at by the admin.
    auto doc = nlohmann::json::parse(record("guest", 3, {true}, 0));
    doc["guest"]["username"] = "4711";
    // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
    // and the 1 of "1m" would join it. The bytes c2 9b are the UTF-8 form of a single control
    // character, U+009B, which terminals may treat like ESC [.
    doc["guest"]["platform"] = "Quest\x1b]0;owned\x07\x1b[2J\xc2\x9b"
                               "1m\x7f\r\nfake line";
    {
        // The upload goes through the real server to show that it accepts such a record, so the
        // escaping has to happen when the tool prints. The block shuts the server down before the
        // tool opens the same store.
        RunningServer srv(*store);
        auto r = srv.client().Put("/results/files/demo_4711_Guest_3_.es3", {{"If-None-Match", "*"}},
                                  doc.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << r->body;
    }
    admin::Admin tool(*store, "demo");
    std::ostringstream list, show;
    tool.printResults({}, list);
    tool.showResult("4711", 3, true, show);
    for (const std::string& out : {list.str(), show.str()}) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Plain char may be signed, which would make 0xc2 negative and the comparisons below
            // wrong.
            const auto c = static_cast<unsigned char>(out[i]);
            // U+0080 to U+009F are encoded as c2 followed by 80 to 9f. Testing the pair leaves
            // other UTF-8 text alone, such as c2 a9.
            const bool c1 = c == 0xc2 && i + 1 < out.size() &&
                            static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(out[i + 1]) < 0xa0;
            // Newlines are let through because the tool ends its own lines with them; the check
            // for "\nfake line" below covers the one from the record.
            EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7f || c1) << "raw control byte at " << i << " of\n"
                                                                     << out;
        }
        EXPECT_NE(out.find("Quest\\x1b]0;owned\\x07"), std::string::npos) << out;
        EXPECT_EQ(out.find("\nfake line"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, AdminTool, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         kindName);

// Goes through a shell, so redirections and pipes work, and a pipeline gives the status of its
// last command. std::system returns a wait status that must be unpacked; -1 stands for a command
// that did not exit normally.
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AdminExecutable, ExitCodesSayWhatWentWrong) {
    TempDir dir;
    const auto good = dir.path() / "good.toml";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the tool reads it.
    std::ofstream(good) << "[store]\ndata_dir = \"" << dir.path().string()
                        << "\"\n[project]\nprefix = \"demo\"\n";
    const auto bad = dir.path() / "bad.toml";
    std::ofstream(bad) << "[store]\npool_size = 0\n";
    const auto unreachable = dir.path() / "unreachable.toml";
    // Nothing is expected to listen on port 1, and connect_timeout bounds the wait if the
    // connection is not refused at once.
    std::ofstream(unreachable)
        << "[store]\npostgres_url = \"postgresql://nobody@127.0.0.1:1/none?connect_timeout=2\"\n";
    const std::string tool = std::string(RESULTS_ADMIN_PATH) + " ";
    const std::string quiet = " >/dev/null 2>&1";
    struct Case {
        std::string args;
        int code;
    };
    // The codes follow sysexits: 64 for wrong usage, 66 for missing input, 69 for an unavailable
    // service and 78 for a bad configuration. A missing config file and a missing result both give
    // 66. The last case reads from /dev/null so that it cannot wait for a password.
    const std::vector<Case> cases = {
        {"--help", 0},
        {"--version", 0},
        {"", 64},
        {"results frobnicate", 64},
        {"-c " + bad.string() + " user list", 78},
        {"-c " + (dir.path() / "none.toml").string() + " user list", 66},
        {"-c " + unreachable.string() + " user list", 69},
        {"-c " + good.string() + " user list", 0},
        {"-c " + good.string() + " results show nobody 3", 66},
        {"-c " + good.string() + " user add ../x </dev/null", 64},
    };
    for (const auto& c : cases) EXPECT_EQ(run(tool + c.args + quiet), c.code) << c.args;
    // The password comes in on standard input, and the status checked is the tool's, not echo's.
    EXPECT_EQ(run("echo pw | " + tool + "-c " + good.string() + " user add anna" + quiet), 0);
    // Here the status is grep's, so 0 means the text was found on stdout.
    EXPECT_EQ(run(tool + "--version | grep -q '^results-admin '"), 0) << "--version prints to stdout";
}

} // namespace
