// File names, the file encoding, settings errors and CSV quoting.
#include "server/csv.h"
#include "server/names.h"
#include "server/passwords.h"
#include "server/records.h"
#include "server/settings.h"

#include <gtest/gtest.h>

using namespace server;

namespace {

// The check works on the text as given and decodes nothing: "%2e%2e%2f" is refused for its own
// characters.
TEST(FileNames, AllowList) {
    struct Case {
        std::string name;
        bool allowed;
    };
    // The name with a NUL byte needs its length of 3, since a plain literal would end at the NUL
    // and test "x" instead. The two long names sit on either side of the limit, which is itself
    // allowed.
    const std::vector<Case> cases = {
        {"demoUserLogin.es3", true},
        {"demo_anna_Game_3_.es3", true},
        {"demo_anna@example.org_Game_3_.es3", true},
        {"../x", false},
        {"..\\x", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"%2e%2e%2f", false},
        {std::string("x\0y", 3), false},
        {"", false},
        {std::string(maxFileNameLength, 'a'), true},
        {std::string(maxFileNameLength + 1, 'a'), false},
        {".hidden", false},
        {"a..b", false},
        {"caf\xc3\xa9", false},
        {"line\nbreak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAllowedFileName(c.name), c.allowed) << printable(c.name);
}

TEST(FileNames, BuiltAndParsedBack) {
    EXPECT_EQ(userFileName("demo"), "demoUserLogin.es3");
    EXPECT_EQ(gamesFileName("demo"), "demoGames.es3");
    EXPECT_EQ(resultsFileName("demo", "anna", 3), "demo_anna_Game_3_.es3");
    EXPECT_EQ(guestResultsFileName("demo", "-4711", 3), "demo_-4711_Guest_3_.es3");

    // The user name holds an underscore, so the parser has to split at "_Game_" and not at the
    // first underscore: "anna_b" and 12.
    auto learner = parseResultsFileName("demo_anna_b_Game_12_.es3", "demo");
    ASSERT_TRUE(learner);
    EXPECT_EQ(learner->kind, FileKind::LearnerResults);
    EXPECT_EQ(learner->who, "anna_b");
    EXPECT_EQ(learner->gameId, 12);
    // The prefix argument may be left out; the name then still splits into user and game. The
    // minus sign belongs to the guest's name.
    auto guest = parseResultsFileName("demo_-4711_Guest_3_.es3");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->kind, FileKind::GuestResults);
    EXPECT_EQ(guest->who, "-4711");

    // In order: no game number, no underscore after the number, another prefix, an empty user, a
    // guest whose name is no number, and a file that holds no results.
    for (const char* bad : {"demo_anna_Game__.es3", "demo_anna_Game_3.es3", "other_anna_Game_3_.es3",
                            "demo__Game_3_.es3", "demo_anna_Guest_3_.es3", "demoUserLogin.es3"})
        EXPECT_FALSE(parseResultsFileName(bad, "demo")) << bad;
    EXPECT_EQ(classifyFileName("demoUserLogin.es3"), FileKind::UserFile);
    EXPECT_EQ(classifyFileName("demoGames.es3"), FileKind::GamesFile);
    EXPECT_EQ(classifyFileName("notes.txt"), FileKind::Other);
    // Such a user would make file names ambiguous: "demo_a_Game_b_Game_3_.es3" could be split in
    // two places.
    EXPECT_FALSE(isAllowedUserName("a_Game_b"));
}

// Several tests share this text, and BadRecordsNameTheField replaces pieces of it by their exact
// spelling. Adding a space inside "[2,1,0]" would break that test.
const char* goodSave =
    R"({"anna":{"username":"anna","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,"duration":125,
  "answers":[[2,1,0],[1,0]],"results":[false,true],"percentage":50,"platform":"Android"}})";

TEST(FileEncoding, SaveFileRoundTrips) {
    auto file = parseSaveFile(goodSave);
    ASSERT_TRUE(file) << file.error();
    const auto& r = file->at("anna");
    EXPECT_EQ(r.answers, (std::vector<std::vector<std::int32_t>>{{2, 1, 0}, {1, 0}}));
    // One point per question: the results false and true give 1 of 2.
    EXPECT_EQ(r.pointsEarned(), 1);
    EXPECT_EQ(r.pointsAvailable(), 2);
    // The encoded text may be laid out differently from goodSave, so the records are compared
    // after a second parse, as JSON, which covers all the fields that toJson writes.
    auto again = parseSaveFile(encodeSaveFile(*file));
    ASSERT_TRUE(again);
    EXPECT_EQ(toJson(again->at("anna")), toJson(r));
}

TEST(FileEncoding, BadRecordsNameTheField) {
    struct Case {
        std::string replace, with, expect;
    };
    // Each case spoils one place. 4294967296 is 2 to the power of 32 and would turn into 0 if it
    // were cut to 32 bits. Indexes in messages start at 0, so answers[0][1] is the second choice
    // of the first question. A results list shorter than the answers and a time without its offset
    // are errors too.
    const std::vector<Case> cases = {
        {"\"gameID\":3", "\"gameID\":\"3\"", "anna.gameID"},
        {"\"gameID\":3", "\"gameID\":4294967296", "anna.gameID"},
        {"[2,1,0]", "[2,1.5,0]", "anna.answers[0][1]"},
        {"[false,true]", "[false]", "anna.results"},
        {"\"percentage\":50", "\"percentage\":101", "anna.percentage"},
        {"+02:00", "", "anna.dateTime"},
        {"\"platform\":\"Android\"", "\"platform\":\"Android\",\"extra\":1", "unknown field extra"},
    };
    for (const auto& c : cases) {
        std::string text = goodSave;
        // If the piece is no longer in goodSave, find gives npos and replace throws, so a case
        // cannot pass without having changed anything.
        text.replace(text.find(c.replace), c.replace.size(), c.with);
        auto file = parseSaveFile(text);
        ASSERT_FALSE(file) << c.with;
        EXPECT_NE(file.error().find(c.expect), std::string::npos) << file.error();
    }
}

TEST(FileEncoding, UserFileHoldsOnlyArgon2idHashes) {
    auto hash = hashPassword("s3cret pass");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(verifyPassword(*hash, "s3cret pass"));
    EXPECT_FALSE(verifyPassword(*hash, "S3cret pass"));
    // The user's name is stored twice, as the key and inside the entry, and the two have to agree;
    // the last check of this test covers a mismatch.
    UserFile users{{"anna", {"anna", *hash}}};
    auto back = parseUserFile(encodeUserFile(users));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->at("anna").password, *hash);

    EXPECT_FALSE(parseUserFile(R"({"anna":{"username":"anna","password":"s3cret"}})"));
    // Only a complete argon2id string is a hash.
    const std::string salt = hash->substr(0, hash->rfind('$'));
    // In order: plain text after the prefix, the prefix alone, a hash without its last part, the
    // same with an empty last part, a surplus part, a last part ending in characters that are not
    // base64, another argon2 variant, and parameters with salt but nothing after them. substr(10)
    // skips "$argon2id$", which is 10 characters long.
    for (const std::string& notAHash :
         {std::string("$argon2id$s3cret pass"), std::string("$argon2id$"), salt, salt + "$", *hash + "$extra",
          hash->substr(0, hash->size() - 5) + "!!!!!", std::string("$argon2i$") + hash->substr(10),
          std::string("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$")}) {
        EXPECT_FALSE(isPasswordHash(notAHash)) << notAHash;
        // The parser has to refuse the same strings as the check itself, or a bad entry could
        // still come in through a file.
        EXPECT_FALSE(parseUserFile(R"({"anna":{"username":"anna","password":")" + notAHash + R"("}})"))
            << notAHash;
    }
    // Shows that the check does not simply refuse everything.
    EXPECT_TRUE(isPasswordHash(*hash));
    EXPECT_FALSE(parseUserFile(R"({"anna":{"username":"bob","password":")" + *hash + R"("}})"));
}

TEST(Settings, ErrorsCarryFileLineAndColumn) {
    struct Case {
        std::string text, expect;
    };
    // Positions count from 1 and point at the value, even for an unknown setting: in "port =
    // 70000" the value starts at column 8. A broken header points to where the bracket is missing,
    // column 7 after "[store". When two values contradict each other, as with the retry times, the
    // message points to one of them.
    const std::vector<Case> cases = {
        {"[server]\nport = \"80\"\n", "f.toml:2:8: port must be an integer"},
        {"[server]\nport = 70000\n", "f.toml:2:8: port must be between 0 and 65535"},
        {"[server]\nprot = 80\n", "f.toml:2:8: unknown setting 'prot' in [server]"},
        {"[server]\naccess_key = \"short\"\n", "f.toml:2:14: access_key must be at least 16 characters"},
        {"[server]\nendpoint = \"results/\"\n", "f.toml:2:12: endpoint must be empty"},
        {"[store\n", "f.toml:1:7:"},
        {"[other]\n", "f.toml:1:1: unknown setting 'other'"},
        {"[project]\ngame_id = \"3\"\n", "f.toml:2:11: game_id must be an integer"},
        {"[login]\ntoken_lifetime_minutes = 0\n",
         "f.toml:2:26: token_lifetime_minutes must be between 1 and 43200"},
        {"[login]\nparallel = 2\n", "f.toml:2:12: unknown setting 'parallel' in [login]"},
        {"[server]\ntrusted_proxies = [\"nginx\"]\n", "f.toml:2:20: trusted_proxies must hold IPv4 or IPv6"},
        {"[server]\nmax_header_bytes = 100\n", "f.toml:2:20: max_header_bytes must be between 1024"},
        {"[server]\nthreads = 512\n", "f.toml:2:11: unknown setting 'threads' in [server]"},
        {"[dashboard]\nenabled = \"yes\"\n", "f.toml:2:11: enabled must be true or false"},
        {"[dashboard]\nsign_in_minutes = 1\n", "f.toml:2:19: sign_in_minutes must be between 5 and 10080"},
        {"[project]\npass_percentage = 101\n", "f.toml:2:19: pass_percentage must be between 0 and 100"},
        {"[xapi]\nhomepage = \"results.example.org\"\n",
         "f.toml:2:12: homepage must be an http or https URL"},
        {"[xapi]\nlrs_endpoint = \"ftp://lrs.example.org/\"\n", "f.toml:2:16: lrs_endpoint must be an http"},
        {"[xapi]\nlrs_endpoint = \"https://lrs.example.org/xapi\"\n",
         "f.toml:2:16: lrs_endpoint needs homepage"},
        {"[xapi]\nretry_min_seconds = 60\nretry_max_seconds = 30\n",
         "f.toml:3:21: retry_max_seconds must not be below retry_min_seconds"},
    };
    for (const auto& c : cases) {
        auto s = parseSettings(c.text, "f.toml");
        ASSERT_FALSE(s) << c.text;
        // Finding the text at position 0 makes this a prefix check, so a case may give just the
        // start of a long message.
        EXPECT_EQ(s.error().format().rfind(c.expect, 0), 0u) << s.error().format();
    }
    auto ok =
        parseSettings("[server]\nport = 9000\naccess_key = \"0123456789abcdef\"\nmax_connections = 100\n"
                      "trusted_proxies = [\"127.0.0.1\", \"::1\"]\n[store]\npool_size = 4\n"
                      "[project]\nprefix = \"demo\"\ngame_id = 3\n[login]\ntoken_lifetime_minutes = 30\n",
                      "f.toml");
    ASSERT_TRUE(ok) << ok.error().format();
    EXPECT_EQ(ok->http.port, 9000);
    EXPECT_EQ(ok->http.maxConnections, 100u);
    EXPECT_EQ(ok->http.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_TRUE(ok->http.accessKey->matches("0123456789abcdef"));
    // The key differs in the case of its last letter, which is enough for no match.
    EXPECT_FALSE(ok->http.accessKey->matches("0123456789abcdeF"));
    EXPECT_EQ(ok->projectPrefix, "demo");
    // The values from [project] also have to reach the login settings; they are not given a second
    // time under [login].
    EXPECT_EQ(ok->login.prefix, "demo");
    EXPECT_EQ(ok->login.gameId, 3);
    EXPECT_EQ(ok->login.tokenLifetime, std::chrono::minutes(30));
    auto xapi =
        parseSettings("[xapi]\nhomepage = \"https://results.example.org/\"\n"
                      "lrs_endpoint = \"https://lrs.example.org/xapi\"\n[dashboard]\nenabled = false\n",
                      "f.toml");
    ASSERT_TRUE(xapi) << xapi.error().format();
    // The homepage loses its trailing slash while the endpoint below gains one, so code that
    // appends paths must treat the two differently.
    EXPECT_EQ(xapi->xapi.homepage, "https://results.example.org");
    EXPECT_EQ(xapi->xapi.lrsEndpoint, "https://lrs.example.org/xapi/");
    EXPECT_FALSE(xapi->dashboard.enabled);
    // An empty file is valid and gives the defaults: no fixed game, the dashboard on and no
    // forwarding.
    auto defaults = parseSettings("", "f.toml");
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->login.gameId);
    EXPECT_EQ(defaults->login.tokenLifetime, std::chrono::hours(4));
    EXPECT_EQ(defaults->login.parallelChecks, 4u);
    EXPECT_TRUE(defaults->dashboard.enabled);
    EXPECT_EQ(defaults->dashboard.passPercentage, 80);
    EXPECT_FALSE(defaults->xapi.forwarding());
}

TEST(Csv, QuotesWhatNeedsItAndNeutralisesFormulas) {
    struct Case {
        const char* text;
        const char* field;
    };
    // A field that starts with =, +, -, @ or a tab gets an apostrophe in front, so that a
    // spreadsheet shows it as text. The first character decides, which is why "a=b" stays as it
    // is. The apostrophe comes before the quoting: the HYPERLINK case is quoted and its inner
    // quotes are doubled.
    for (const auto& c : std::initializer_list<Case>{{"plain", "plain"},
                                                     {"a,b", "\"a,b\""},
                                                     {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                     {"two\r\nlines", "\"two\r\nlines\""},
                                                     {"Zoë", "Zoë"},
                                                     {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                                                     {"+1", "'+1"},
                                                     {"-2+3", "'-2+3"},
                                                     {"@SUM(A1)", "'@SUM(A1)"},
                                                     {"\tx", "'\tx"},
                                                     {"a=b", "a=b"}})
        EXPECT_EQ(csvField(c.text), c.field) << c.text;

    auto file = parseSaveFile(goodSave);
    ASSERT_TRUE(file);
    ResultRow row{"demo_anna_Game_3_.es3",
                  *parseResultsFileName("demo_anna_Game_3_.es3"),
                  file->at("anna"),
                  0,
                  0,
                  {},
                  {}};
    row.record.platform = "Android, \"tablet\"";
    // Copied after the platform was changed, so both rows test the quoting of a comma and of
    // quotes.
    ResultRow shorter = row;
    // The user column comes from the record and not from the file name, which still says anna.
    shorter.record.username = "-anna";
    shorter.record.gameID = -3; // numbers are never neutralised
    // With one question instead of two, this row has to be filled up with empty columns.
    shorter.record.answers = {{1, 0}};
    shorter.record.results = {true};
    // In milliseconds since 1970, which the CSV shows as 2024-05-03T12:06:40.000Z. The other row
    // has no reset and leaves that column empty.
    shorter.resetMs = 1'714'738'000'000;
    // The row with the most questions sets the number of columns. The shorter row ends in ",," for
    // the question it lacks, so that its fields stay under the right headings.
    EXPECT_EQ(resultsCsv({row, shorter}),
              "file,kind,user,game,date_time,duration_s,percentage,platform,points_earned,points_available,"
              "reset_at,q1_earned,q1_available,q2_earned,q2_available\r\n"
              "demo_anna_Game_3_.es3,learner,anna,3,2024-05-03T14:07:09+02:00,125,50,\"Android, "
              "\"\"tablet\"\"\",1,2,,0,1,1,1\r\n"
              "demo_anna_Game_3_.es3,learner,'-anna,-3,2024-05-03T14:07:09+02:00,125,50,\"Android, "
              "\"\"tablet\"\"\",1,1,2024-05-03T12:06:40.000Z,1,1,,\r\n");
}

} // namespace
