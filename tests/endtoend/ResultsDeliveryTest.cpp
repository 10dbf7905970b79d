// The game and the results server end to end, over real loopback sockets: a learner logs in on
// the login screen, plays a scored question and their results file arrives with its record and
// percentage, after which the next login is refused as already played; a guest's file arrives
// under "guest"; one learner's token cannot write another's file; and through a fault proxy
// (server down, a 10 s stall, a cut answer, 500, 503, a reset in the middle of an upload, a
// full disk on the server) every result arrives exactly once when the server is back.
#include "Harness.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace endtoend;
using testing_support::ScratchFolder;

namespace {

// The learner opens the login panel and logs in as anna.
const std::string login = R"(
when object "Login button"
button "Login button"
when object "User name"
button "User name"
after 0.1 type "anna"
after 0.1 button "Password"
after 0.1 type "anna-pass-1"
after 0.1 button "Submit button"
)";

// ... and answers the question right.
const std::string loginThenPlay = login + R"(
when log "Scene: *Ask*"
after 1.5 button "Button 1"
)";

// The wrong button 2 comes before button 1, which is why the guest test expects the answers [[2,
// 1, 0]] and the result false.
const std::string guestPlay = R"(
when object "Guest button"
button "Guest button"
when log "Scene: *Ask*"
after 0.2 button "Button 2"
after 0.2 button "Button 1"
)";

// Back at the menu after the game, the learner logs in again.
const std::string loginAgain = "when log \"Loaded scene menu\"\n" + login + "after 1 quit\n";

// The order of the members matters: the server writes into `dir` and the proxy needs the server's
// port. Destruction runs backwards, so the proxy stops before the server and the folders go last.
// GoogleTest makes a new fixture for each test, so each starts with an empty store.
class ResultsDelivery : public ::testing::Test {
protected:
    ScratchFolder dir, device;
    ResultsServer server{dir, {{"anna", "anna-pass-1"}, {"bert", "bert-pass-1"}}};
    FaultProxy proxy{server.port()};

    PlayOptions options(std::string script) {
        PlayOptions o;
        o.server = proxy.address();
        // The connectivity check goes straight to the server, past the proxy, so an injected fault
        // hits the cloud client's requests and not this check.
        o.reachability = server.address() + "/results/health";
        o.script = std::move(script);
        return o;
    }
    // `key` is the record's top-level name, a user or "guest". A missing file and a missing key
    // both give null.
    nlohmann::json stored(const std::string& name, const std::string& key) {
        auto content = server.file(name);
        if (!content) return nullptr;
        return nlohmann::json::parse(*content)[key];
    }
    std::map<std::string, std::int64_t> guestFiles() {
        std::map<std::string, std::int64_t> out;
        // Learners' files share the "demo_" prefix, so guests' files are picked out by the
        // "_Guest_" inside the name.
        for (auto& [name, version] : server.files("demo_"))
            if (name.find("_Guest_") != std::string::npos) out[name] = version;
        return out;
    }
};

TEST_F(ResultsDelivery, ALearnersResultsArriveAndTheNextLoginIsRefusedAsPlayed) {
    // One run covers both halves: the second part of the script waits until the menu is loaded
    // again.
    auto p = playGame(device, options(loginThenPlay + loginAgain));
    ASSERT_TRUE(p.has("scene: Area1")) << p.log;
    auto record = stored("demo_anna_Game_3_.es3", "anna");
    ASSERT_FALSE(record.is_null()) << server.log();
    EXPECT_EQ(record["username"], "anna");
    EXPECT_EQ(record["dateTime"], "2024-05-03T14:07:09+02:00");
    EXPECT_EQ(record["gameID"], 3);
    // One question with three places: button 1 was pressed first, and the unused places stay 0.
    EXPECT_EQ(record["answers"], nlohmann::json::parse("[[1, 0, 0]]"));
    EXPECT_EQ(record["results"], nlohmann::json::parse("[true]"));
    EXPECT_EQ(record["percentage"], 100);
    EXPECT_EQ(record["platform"], "Android");
    EXPECT_GE(record["duration"].get<int>(), 1);
    EXPECT_EQ(p.channel("results"), (std::vector<std::string>{"saved question 1", "percentage 100",
                                                              "uploaded demo_anna_Game_3_.es3"}));
    EXPECT_TRUE(p.has(
        "menu: error: You have already completed the game. Play as a Guest if you want to play again."));
    // Once delivered, the result must not stay behind in the device's saves folder.
    EXPECT_FALSE(std::filesystem::exists(device.path() / "saves" / "demo_anna_Game_3_.es3"));
    EXPECT_EQ(p.log.find("anna-pass-1"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(p.log.find(accessKey), std::string::npos) << "nor the key";
    EXPECT_EQ(p.log.find("127.0.0.1:" + std::to_string(proxy.port())), std::string::npos)
        << "nor the address";
}

TEST_F(ResultsDelivery, AGuestsResultsArriveUnderGuest) {
    auto p = playGame(device, options(guestPlay + "when log \"Saved guest data\"\nquit\n"));
    auto guests = guestFiles();
    ASSERT_EQ(guests.size(), 1u) << server.log();
    const std::string name = guests.begin()->first;
    auto record = stored(name, "guest");
    // A guest's username is a number that is not known in advance, so the file name is rebuilt
    // from the record and compared.
    EXPECT_EQ("demo_" + record["username"].get<std::string>() + "_Guest_3_.es3", name);
    EXPECT_GT(std::stol(record["username"].get<std::string>()), 0);
    EXPECT_EQ(record["percentage"], 0) << "a guest's record is not scored";
    EXPECT_EQ(record["answers"], nlohmann::json::parse("[[2, 1, 0]]"));
    EXPECT_EQ(record["results"], nlohmann::json::parse("[false]"));
    EXPECT_EQ(p.channel("results").back(), "uploaded " + name);
    // is_empty() throws if the folder does not exist, so this also requires that the run made it.
    EXPECT_TRUE(std::filesystem::is_empty(device.path() / "pending"));
}

TEST_F(ResultsDelivery, OneLearnersTokenCannotWriteAnothersFile) {
    engine::resetRun();
    engine::CloudSettings settings;
    settings.accessKey = accessKey;
    engine::HttpCloud cloud(settings);
    auto client = cloud.client(server.address() + "/results");
    // No game loop runs here, so each call is brought to its answer by hand. The request is made
    // as the argument, before the body waits, and its status can be read on return.
    auto answer = [&cloud](engine::CloudCallPtr call) {
        cloud.waitForAnswers();
        cloud.poll(engine::world());
        return call;
    };
    auto login = answer(client.login("anna", "anna-pass-1"));
    ASSERT_EQ(login->status(), 200) << login->error();
    const std::string token = login->json()["token"];
    const std::string record =
        R"({"bert":{"username":"bert","dateTime":"2024-05-03T14:07:09+02:00","gameID":3,)"
        R"("duration":1,"answers":[],"results":[],"percentage":100,"platform":"Android"}})";
    // UploadCondition::Always rules out a refusal over the state of the file, so the 403 has to
    // come from anna's token being used for bert's file.
    EXPECT_EQ(
        answer(client.upload("demo_bert_Game_3_.es3", record, engine::UploadCondition::Always, 0, token))
            ->status(),
        403);
    EXPECT_EQ(answer(client.timestamp("demo_bert_Game_3_.es3", token))->status(), 403);
    // No token is passed this time, which leaves only the access key from the settings.
    EXPECT_EQ(
        answer(client.upload("demo_bert_Game_3_.es3", record, engine::UploadCondition::IfAbsent))->status(),
        403)
        << "nor can the key alone";
    EXPECT_FALSE(server.file("demo_bert_Game_3_.es3"));
    engine::resetRun();
}

// Each fault is switched on when the game ends and off once the game has logged the failed
// upload; back at the menu the result goes again and arrives exactly once.
class FaultyDelivery : public ResultsDelivery, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultyDelivery, EveryResultArrivesExactlyOnceWhenTheServerIsBack) {
    const Fault fault = GetParam();
    // Both rounds use the same server, proxy and device, so the second also shows that the first
    // left nothing in its way.
    for (const bool learner : {true, false}) {
        SCOPED_TRACE(learner ? "learner" : "guest");
        auto o = options(learner ? loginThenPlay : guestPlay);
        // Far below the 10 s of Fault::Stall, so the client gives up first and sees a failed
        // upload.
        o.timeoutSeconds = 1.5f;
        bool failed = false, delivered = false;
        o.watch = [&](const std::string& line) {
            // Switching the fault on this late lets the login and the question pass undisturbed.
            if (line == "step: Finish") {
                if (fault == Fault::DiskFull)
                    server.diskFull(true);
                else
                    proxy.fault = fault;
            }
            // Only the first failure counts. Both kinds of fault are lifted whichever was set, as
            // lifting one that is not on changes nothing.
            if (line.rfind("results: upload pending ", 0) == 0 && !failed) {
                failed = true;
                proxy.fault = Fault::None;
                server.diskFull(false);
            }
            // Quitting at the delivery ends the run early; it would otherwise go on towards the 60
            // seconds of PlayOptions.
            if (line.rfind("results: uploaded ", 0) == 0) {
                delivered = true;
                engine::world().quit();
            }
        };
        // The count runs on through both rounds, so each compares with its own starting value.
        const int before = proxy.faulted;
        auto p = playGame(device, o);
        EXPECT_TRUE(failed) << "the first upload failed";
        EXPECT_TRUE(delivered) << "and a later one arrived\n" << p.log << server.log();
        // The proxy passes DiskFull through as None and does not count it.
        if (fault != Fault::DiskFull) {
            EXPECT_GT(proxy.faulted.load(), before);
        }
        if (learner) {
            // Listing by prefix would show a second file under another name. With
            // Fault::CutResponse the first upload has already reached the server, so the repeated
            // one must end up in the same file.
            auto files = server.files("demo_anna_Game_");
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(stored("demo_anna_Game_3_.es3", "anna")["percentage"], 100);
            EXPECT_FALSE(std::filesystem::exists(device.path() / "saves" / "demo_anna_Game_3_.es3"));
        } else {
            // A repeat under a newly made guest number would show up here as a second file.
            EXPECT_EQ(guestFiles().size(), 1u) << "exactly once";
            EXPECT_TRUE(std::filesystem::is_empty(device.path() / "pending"));
        }
    }
}

// Fault::None is left out because the test demands that the first upload fails. GoogleTest needs
// unique names without spaces or hyphens, hence the conversion of faultName().
INSTANTIATE_TEST_SUITE_P(Faults, FaultyDelivery,
                         ::testing::Values(Fault::Down, Fault::Stall, Fault::CutResponse, Fault::Status500,
                                           Fault::Status503, Fault::ResetMidUpload, Fault::DiskFull),
                         [](const auto& info) {
                             // "reset mid-upload" -> "ResetMidUpload"
                             std::string name;
                             // Starting with true capitalises the first character; each dropped
                             // character sets it again. Digits pass unchanged but use it up, so
                             // "10 s stall" becomes "10SStall".
                             bool upper = true;
                             for (char c : std::string(faultName(info.param))) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper
                                             ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                             : c;
                                 upper = false;
                             }
                             return name;
                         });

} // namespace
