#pragma once
// The data controller: the result record of the play and its scoring, the login check, the sync
// of the games file and the delivery of results to our results server (server/README.md). It
// lives on a persistent object of the first scene and survives scene replacements; its
// operations are static and act on the shared `instance` (the controller created last).
//
// Login: the server checks the password. `login()` sends the user name and password to the
// server's login route and maps its answer to `connectionState`: 1 (accepted; the answer's
// learner token is kept in memory only, to upload this learner's results file), -2 (the server
// holds the learner's results file, whatever the password), -1 (no such user or wrong password,
// a user name outside the server's rule, or offline) and -3 for every other failure (no answer,
// throttled, server trouble), so a network fault never passes for "no saved game". The user file
// never comes to the device.
//
// Delivery: a learner's results file is saved on the device and synced (server/README.md's
// two-way sync, with the learner's token); it is removed from the device only once its sync
// succeeded. A guest's file is created on the server with If-None-Match: * under a random guest
// number (a new number when the name is taken); it waits on the store's Pending shelf until it
// is delivered. Whatever did not arrive is tried again at the next `starting()`; while a
// learner's results wait on the device, that learner's login answers -2 (and, when the server
// accepts the password, uses the new token to upload them).
//
// The server addresses and the access key come from the cloud service's settings, never from
// the level, and are never logged. The local user and games files are removed at program exit
// by the controller in use, and only then.
//
// Recording: addAnswer appends a copy of a question's answer array and its verdict (getResult)
// to the record, logs "> Saved question N" and, on the next line, the array and the verdict.
// Without a record (no level has started) nothing is recorded and a warning says so.
//
// Transcript channel "results": "saved question N", "percentage P", "uploaded NAME",
// "upload pending NAME".
#include "engine/Engine.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The result record of one play, stored whole under one key with these field names.
struct Save {
    std::string username; // the login's user name; "guest", and at upload the guest's number
    std::string dateTime; // local date and time of level start, ISO 8601 with its UTC offset
    std::int32_t gameID = 0;
    std::int32_t duration = 0;                      // seconds, counted by the level controller
    std::vector<std::vector<std::int32_t>> answers; // one array of choices per recorded question
    std::vector<bool> results;                      // right or wrong, per entry of answers
    std::int32_t percentage = 0;                    // 0 to 100, set when a learner's results are pushed
    std::string platform;                           // "Oculus GO" or "Android"
};
nlohmann::json toJson(const Save& record);

// A record of the user file (key: the user name). Only the results server holds that file, with
// password hashes; the game never reads or writes it.
struct userLogin {
    std::string username;
    std::string password;
};

class dataControl : public engine::Behaviour {
    ENGINE_BEHAVIOUR(dataControl)
public:
    // Authored.
    std::string connection = "/results"; // the endpoint path, appended to the server address
    bool testingServer = false;          // use the settings' testing server
    std::string projectPrefix;           // prefix of every save-file name
    std::int32_t gameId = 0;             // this game's number; copied to gameID

    static void describe(engine::ClassBuilder<dataControl>& c) {
        ENGINE_FIELDS(c, connection, testingServer, projectPrefix, gameId);
    }

    // Shared.
    static inline std::string username; // entered at login, or "guest"
    ENGINE_RESET(username);
    static inline std::string password; // entered at login
    ENGINE_RESET(password);
    static inline std::string dataPath; // the server address in use
    ENGINE_RESET(dataPath);
    // Login verdict: -3 other failure, -2 already completed, -1 failed, 0 none / pending /
    // offline guest, 1 logged in, 2 online guest.
    static inline std::int32_t connectionState = 0;
    ENGINE_RESET(connectionState);
    // True when the run is offline: no login, no upload. Written by the connectivity check.
    static inline bool noConnection = false;
    ENGINE_RESET(noConnection);
    static inline engine::Ref<dataControl> instance;
    ENGINE_RESET(instance);
    static inline bool isVr = false; // headset build (set by the menu)
    ENGINE_RESET(isVr);
    // The record of the play in progress; none before the first level start.
    static inline std::optional<Save> saveData;
    ENGINE_RESET(saveData);
    static inline std::int32_t gameID = 0;
    ENGINE_RESET(gameID);
    static inline std::string lastUser; // the local results file waiting for its sync, or empty
    ENGINE_RESET(lastUser);
    static inline bool gamePlayed = false; // the learner of the last login check has played
    ENGINE_RESET(gamePlayed);

    void awake() override;
    void start() override;
    void onApplicationQuit() override;

    // --- the record and its scoring --------------------------------------------------------
    // A new record for the play now starting, replacing any earlier one.
    static void makeNewgame();
    // Records one question: its answer array and whether it was right.
    static void addAnswer(const std::vector<std::int32_t>& answer, std::int32_t numOfAnswers);
    // Right when exactly `num` entries are not 0.
    static bool getResult(const std::vector<std::int32_t>& answers, std::int32_t num);
    // The share of right results in percent, rounded half to even (single precision); logged.
    static std::int32_t getPercentage(const std::vector<bool>& results);
    static std::string getPlatform();
    // A guest's number: a random positive 32-bit number, so numbers do not repeat across runs
    // and devices.
    static std::int32_t getUniqueID();

    // --- login, sync and upload ------------------------------------------------------------
    // The menu has started: sync the games file and retry whatever waits for delivery.
    static void starting();
    // Sets connectionState to 0 and starts the login check of username and password.
    static void login();
    // Decides connectionState from the login check's answer.
    static void startLogin();
    // The game has ended: score, store and deliver the record (a learner or an online guest).
    static void saveResults();

    engine::Routine sync(std::string fn);
    engine::Routine checkIfPlayed();
    void pushResults();
    engine::Routine uploadGuest();

private:
    enum class LoginAnswer { None, Accepted, Refused, Played, Failed };
    struct SyncBase {
        std::optional<std::int64_t> version; // the server's version last seen
        bool changed = false;                // the local copy changed since
    };

    // The answer of the last login check.
    static inline LoginAnswer loginAnswer = LoginAnswer::None;
    ENGINE_RESET(loginAnswer);
    // Learner tokens from this run's logins, by user name; in memory only, never logged.
    static inline std::map<std::string, std::string> learnerTokens;
    ENGINE_RESET(learnerTokens);
    static inline std::map<std::string, SyncBase> syncBases; // by file name
    ENGINE_RESET(syncBases);
    static inline std::set<std::string> delivering; // files whose delivery is under way
    ENGINE_RESET(delivering);

    engine::Routine deliverGuest(std::string file);
    void retryPending();
    void keepToken(const std::string& user, const nlohmann::json& answer);
    std::string endpoint() const { return dataPath + connection; }
};
