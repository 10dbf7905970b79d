/*
 * Carries a play from login to delivered results. The login check settles a verdict and, on
 * success, a learner token; a fresh record then collects answers until the play ends, when it is
 * written to the device and handed to a routine that talks to the server. Learner files go through
 * a versioned two-way sync, guest files through create-only uploads that take a new name on a
 * clash. These routines suspend while a request is open and share static state: a set of files
 * under way keeps two deliveries of one file apart, and remembered versions choose between upload
 * and download.
 */
#include "results/dataControl.h"

#include "engine/Calendar.h"
#include "engine/Cloud.h"
#include "engine/Guard.h"
#include "engine/RandomSource.h"
#include "engine/SaveStore.h"
#include "engine/World.h"
#include "results/saveNames.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

void results(const std::string& line) { engine::world().transcript().add("results", line); }

// The predicate holds its own copy of the call pointer, so it does not depend on the caller's
// reference while the routine is suspended.
engine::detail::WaitAwaiter answered(const engine::CloudCallPtr& call) {
    return engine::waitUntil([call] { return call->isDone(); });
}

// The server's version of a file, from a timestamp, download or upload answer.
std::optional<std::int64_t> versionOf(const engine::CloudCall& call) {
    // An integer in the JSON body wins; the header is only the fallback. A header of "17" gives
    // 17, while "abc" makes stoll throw and ends as no version, which sync treats as unknown.
    auto doc = call.json();
    if (doc.is_object() && doc.contains("version") && doc["version"].is_number_integer())
        return doc["version"].get<std::int64_t>();
    if (auto header = call.header("X-File-Version")) {
        try {
            return std::stoll(*header);
        } catch (const std::exception&) {}
    }
    return std::nullopt;
}

bool isToken(const std::string& token) {
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold.
    // The length test comes first, so a string of another length is refused without looking at its
    // characters.
    return token.size() == 96 && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// The sync indicator: the scene object named "sync", shown or hidden.
engine::Object* syncIndicator() {
    // Null when the scene has no such object, so callers test the pointer before showing or hiding
    // it.
    auto all = engine::world().findAllNamed("sync");
    return all.empty() ? nullptr : all.front();
}

} // namespace

nlohmann::json toJson(const Save& r) {
    // These keys are the stored format. deliverGuest overwrites "username" by this name, so
    // renaming a key here means changing it there too.
    return {{"username", r.username},     {"dateTime", r.dateTime}, {"gameID", r.gameID},
            {"duration", r.duration},     {"answers", r.answers},   {"results", r.results},
            {"percentage", r.percentage}, {"platform", r.platform}};
}

// --- the controller ----------------------------------------------------------------------

void dataControl::awake() {
    auto& w = gameObject().world();
    w.log().info("Runtime platform: Linux");
    // Only a root object is marked to survive scene loads; a controller under a parent lives as
    // long as that parent.
    if (!gameObject().parent()) w.dontDestroyOnLoad(gameObject());
    instance = this;
    // The static copy is what the static methods and the file names use. It is taken here, so a
    // later change to the authored gameId has no effect on them.
    gameID = gameId;
    if (engine::Object* indicator = syncIndicator()) indicator->setActive(false);
}

void dataControl::start() {
    auto* cloud = gameObject().world().service<engine::Cloud>();
    if (!cloud) return;
    // endpoint() puts this address before the connection path for each request, so it has to be
    // set before the first login or sync.
    dataPath = testingServer ? cloud->settings().testingServer : cloud->settings().server;
}

void dataControl::onApplicationQuit() {
    // A controller that has been replaced as the shared instance must not delete files the current
    // one still uses.
    if (instance.get() != this) return;
    auto* store = gameObject().world().service<engine::SaveStore>();
    if (!store) return;
    // Learner results and pending guest files are not in this list, so undelivered ones outlast
    // the program and can be retried.
    for (const auto& file : {userFileName(projectPrefix), gamesFileName(projectPrefix)})
        if (auto removed = store->deleteFile(file); !removed) engine::log().error(removed.error());
}

// --- the record and its scoring ----------------------------------------------------------

void dataControl::makeNewgame() {
    auto* calendar = engine::world().service<engine::Calendar>();
    Save record;
    record.username = username;
    // Without a calendar service the record gets the text of a default LocalDateTime, so the play
    // can still start.
    record.dateTime = calendar ? calendar->now().iso8601() : engine::LocalDateTime{}.iso8601();
    record.gameID = gameID;
    record.platform = getPlatform();
    // Replaces the whole record, including the answers of an earlier play that were never pushed.
    saveData = std::move(record);
    engine::log().info("Created new saveData " + username);
}

void dataControl::addAnswer(const std::vector<std::int32_t>& answer, std::int32_t numOfAnswers) {
    if (!saveData) {
        engine::guardFailed(
            fmt::format(
                "dataControl.addAnswer recorded nothing: there is no result record (the answer [{}] is lost)",
                fmt::join(answer, ", ")),
            "start the level with its level controller, which begins the record");
        return;
    }
    // The verdict and the answer are appended together, so entry i of results belongs to entry i
    // of answers. getPercentage takes its total from the number of verdicts.
    const bool right = getResult(answer, numOfAnswers);
    saveData->answers.push_back(answer);
    saveData->results.push_back(right);
    const std::size_t n = saveData->answers.size();
    engine::log().infof("> Saved question {}", n);
    engine::log().infof("question {}: [{}] {}", n, fmt::join(answer, ", "), right ? "right" : "wrong");
    results("saved question " + std::to_string(n));
}

bool dataControl::getResult(const std::vector<std::int32_t>& answers, std::int32_t num) {
    // Only the count matters, not which options were chosen: with num 1, {2, 0, 0} is right and
    // {3, 2, 0} is wrong.
    return std::count_if(answers.begin(), answers.end(), [](std::int32_t a) { return a != 0; }) == num;
}

std::int32_t dataControl::getPercentage(const std::vector<bool>& results) {
    const auto right = static_cast<std::int32_t>(std::count(results.begin(), results.end(), true));
    const auto all = static_cast<std::int32_t>(results.size());
    // Stays 0 when nothing was right, which also covers an empty list and so avoids dividing by
    // zero. In the default rounding mode 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
    // gives 38.
    std::int32_t score = 0;
    // Single precision, the nearest integer with a half going to the even neighbour.
    if (right != 0)
        score = static_cast<std::int32_t>(
            std::nearbyint(static_cast<float>(right) * 100.0f / static_cast<float>(all)));
    engine::log().info(std::to_string(right) + " out of " + std::to_string(all));
    engine::log().info(std::to_string(score) + "%");
    return score;
}

std::string dataControl::getPlatform() { return isVr ? "Oculus GO" : "Android"; }

std::int32_t dataControl::getUniqueID() {
    // The world's service comes first, so a world that supplies its own source controls the
    // numbers; the system source is the fallback.
    auto* random = engine::world().service<engine::RandomSource>();
    if (random) return random->positiveInt32();
    return engine::SystemRandom().positiveInt32();
}

// --- login -------------------------------------------------------------------------------

void dataControl::login() {
    // 0 marks the check as pending. login() does not wait for the server; the verdict appears here
    // once checkIfPlayed calls startLogin.
    connectionState = 0;
    dataControl* c = instance.get();
    if (!c) {
        engine::guardFailed("dataControl.login could not check the login: there is no data controller",
                            "give the first scene an object with a dataControl");
        // With the run online, Failed together with gamePlayed false makes startLogin settle on
        // -3.
        loginAnswer = LoginAnswer::Failed;
        gamePlayed = false;
        startLogin();
        return;
    }
    c->startRoutine(c->checkIfPlayed());
}

engine::Routine dataControl::checkIfPlayed() {
    // Both are cleared first so that the verdict of an earlier learner cannot leak into this
    // check. Each path below sets loginAnswer and then calls startLogin, otherwise connectionState
    // would stay at 0.
    loginAnswer = LoginAnswer::None;
    gamePlayed = false;
    auto& w = gameObject().world();
    std::string why;
    if (!isAllowedUserName(username, &why)) {
        w.log().info("User name refused before any request: " + why);
        loginAnswer = LoginAnswer::Refused;
        startLogin();
        co_return;
    }
    auto* cloud = w.service<engine::Cloud>();
    if (noConnection || !cloud) {
        loginAnswer = LoginAnswer::Refused;
        startLogin();
        co_return;
    }
    // Copied because the static username can change while the request is open; the token and the
    // file must belong to the name that was sent.
    const std::string user = username;
    const std::string file = resultsFileName(projectPrefix, user, gameID);
    auto* store = w.service<engine::SaveStore>();
    // Looked up before the request, so results still waiting on the device count whatever the
    // server answers.
    const bool waiting = store && store->fileExists(file);

    auto call = cloud->client(endpoint()).login(user, password);
    co_await answered(call);
    switch (call->status()) {
    case 200:
        // The token has to be stored before the sync below starts, since sync looks it up at its
        // beginning. An unusable token does not undo the acceptance.
        keepToken(user, call->json());
        loginAnswer = LoginAnswer::Accepted;
        break;
    case 409:
        loginAnswer = LoginAnswer::Played;
        break;
    case 400:
    case 403:
        loginAnswer = LoginAnswer::Refused;
        break;
    default:
        w.log().error("Login check failed: " + call->error());
        loginAnswer = LoginAnswer::Failed;
        break;
    }
    // A waiting file counts as played even when the password was accepted or the request failed,
    // so startLogin answers -2 and no second play is begun over it.
    gamePlayed = loginAnswer == LoginAnswer::Played || waiting;
    w.log().info(gamePlayed ? "A saved game was found" : "No saved game found");
    if (waiting && loginAnswer == LoginAnswer::Played) {
        // The server holds this learner's results: the copy waiting here has arrived before.
        if (auto removed = store->deleteFile(file); removed) {
            w.log().info("Removed user data file");
            if (lastUser == file) lastUser.clear();
        }
    } else if (waiting && loginAnswer == LoginAnswer::Accepted) {
        // Runs alongside this routine: the verdict below does not wait for the upload.
        startRoutine(sync(resultsSyncName(user, gameID)));
    }
    startLogin();
}

void dataControl::keepToken(const std::string& user, const nlohmann::json& answer) {
    std::string token;
    if (answer.is_object() && answer.contains("token") && answer["token"].is_string())
        token = answer["token"].get<std::string>();
    // An unusable token leaves the map as it was. Without an entry for the user, retryPending
    // leaves that learner's results on the device.
    if (!isToken(token)) {
        engine::log().error("The results server accepted " + user + " but sent no usable learner token");
        return;
    }
    learnerTokens[user] = token;
    // A differing file name is only reported; the token is kept all the same. The check shows a
    // mismatch of prefix or game number at login, before any results are uploaded.
    const std::string expected = resultsFileName(projectPrefix, user, gameID);
    if (answer.contains("resultsFile") && answer["resultsFile"] != expected)
        engine::guardFailed(
            "The results server names this learner's results file " + answer["resultsFile"].dump() +
                ", the game " + expected + ", so its upload will be refused",
            "set dataControl.projectPrefix and gameId as the server's [project] prefix and game_id");
}

void dataControl::startLogin() {
    engine::log().info("User " + username);
    // The order decides: a played game outranks being offline or refused, so a learner with
    // waiting results gets -2 even when the check itself could not succeed.
    if (gamePlayed) {
        connectionState = -2;
    } else if (noConnection || loginAnswer == LoginAnswer::Refused) {
        connectionState = -1;
    } else if (loginAnswer == LoginAnswer::Accepted) {
        engine::log().info("User " + username + " exists");
        connectionState = 1;
    } else {
        connectionState = -3;
    }
}

// --- sync --------------------------------------------------------------------------------

void dataControl::starting() {
    dataControl* c = instance.get();
    if (!c) {
        engine::guardFailed("dataControl.starting synced nothing: there is no data controller",
                            "give the first scene an object with a dataControl");
        return;
    }
    if (noConnection) {
        engine::log().info("Offline: nothing is synced or uploaded");
        return;
    }
    // The games file and the waiting results are synced by separate routines, so a failure in one
    // does not hold up the others.
    c->startRoutine(c->sync("Games"));
    c->retryPending();
}

void dataControl::retryPending() {
    auto* store = gameObject().world().service<engine::SaveStore>();
    if (!store) return;
    for (const auto& file : store->fileNames(engine::Shelf::Saves)) {
        // Gives no user for names that are not results files of this prefix and game; those are
        // skipped.
        auto user = resultsFileUser(file, projectPrefix, gameID);
        if (!user) continue;
        // Tokens live only in memory, so after a restart a learner's file stays here until that
        // learner logs in again.
        if (learnerTokens.count(*user)) {
            startRoutine(sync(resultsSyncName(*user, gameID)));
        } else {
            engine::log().info("The results of " + *user + " wait on this device for " + *user +
                               "'s next login");
            results("upload pending " + file);
        }
    }
    // Guest uploads carry no token, so each one can be tried at once.
    for (const auto& file : store->fileNames(engine::Shelf::Pending))
        if (guestFileNumber(file, projectPrefix, gameID)) startRoutine(deliverGuest(file));
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first suspension.
engine::Routine dataControl::sync(std::string fn) {
    auto& w = gameObject().world();
    const std::string file = syncFileName(projectPrefix, fn);
    // Nothing suspends between this test and the insert below, so two routines cannot both pass it
    // for the same file.
    if (delivering.count(file)) {
        w.log().info("A sync of " + fn + " is already under way");
        co_return;
    }
    engine::Object* indicator = syncIndicator();
    if (indicator) indicator->setActive(true);
    w.log().info("**Sync path: " + std::string(testingServer ? "<testing server>" : "<server>") + connection);

    // Set only for a learner's results file. It selects the token here and, at the end, decides
    // whether the local copy is removed after the sync.
    const auto user = resultsFileUser(file, projectPrefix, gameID);
    std::string token;
    if (user) {
        auto it = learnerTokens.find(*user);
        if (it != learnerTokens.end()) token = it->second;
    }
    auto* cloud = w.service<engine::Cloud>();
    auto* store = w.service<engine::SaveStore>();
    std::string error;
    bool synced = false;
    bool overruled = false; // the server held another copy, which replaced this one
    if (!cloud || !store) {
        error = "no cloud client or save store";
    } else {
        delivering.insert(file);
        auto client = cloud->client(endpoint());
        // server/README.md's two-way sync; a 412 means someone wrote in between: start again.
        for (int round = 0; round < 4 && !synced && error.empty(); ++round) {
            auto stamp = client.timestamp(file, token);
            co_await answered(stamp);
            // Read after the wait, so the round works with the copy as it is now, not as it was
            // when the request went out.
            auto local = store->readFile(file);
            engine::CloudCallPtr put;
            if (stamp->status() == 404) {
                if (!local) {
                    synced = true;
                    break;
                }
                // The create-only condition covers a file that appears on the server after the
                // 404: the upload then gets 412 and the next round sees that file.
                put = client.upload(file, *local, engine::UploadCondition::IfAbsent, 0, token);
            } else if (stamp->status() == 200) {
                auto version = versionOf(*stamp);
                // The lookup creates an entry without a version for a file not yet seen in this
                // run, so an existing server file is then downloaded first. With base 5, a stamp
                // of 5 allows an upload of local changes, while a stamp of 6 leads to a download.
                if (version && syncBases[file].version == version) {
                    if (!syncBases[file].changed || !local) {
                        synced = true;
                        break;
                    }
                    // The upload holds only for the version just compared. Should another writer
                    // move it from 5 to 6 meanwhile, the answer is 412 and nothing is overwritten.
                    put = client.upload(file, *local, engine::UploadCondition::IfVersion, *version, token);
                } else {
                    auto get = client.download(file, token);
                    co_await answered(get);
                    if (get->isError()) {
                        error = get->error();
                    } else {
                        // The same content means this copy arrived before without its answer; other
                        // content, that another copy stands on the server and wins.
                        overruled = local && nlohmann::json::parse(*local, nullptr, false) !=
                                                 nlohmann::json::parse(get->body(), nullptr, false);
                        // The server's bytes replace the local copy before the base is updated, so
                        // a failed write leaves the old base and the next sync downloads again.
                        if (auto written = store->writeFile(file, get->body()); !written) {
                            error = written.error();
                        } else {
                            syncBases[file] = {versionOf(*get), false};
                            synced = true;
                        }
                    }
                    // No upload was started on this path, so put is null and the code below must
                    // be skipped.
                    continue;
                }
            } else {
                error = stamp->error();
                continue;
            }
            co_await answered(put);
            // Leaves error empty on purpose, so the loop condition allows another round with a new
            // timestamp.
            if (put->status() == 412) continue;
            if (put->isError()) {
                error = put->error();
            } else {
                syncBases[file] = {versionOf(*put), false};
                synced = true;
            }
        }
        // Reached without an error only when all four rounds ended in 412.
        if (!synced && error.empty()) error = "the file kept changing on the server";
        // Released on success and failure alike; a name left in the set would block later syncs of
        // this file for the rest of the run.
        delivering.erase(file);
    }
    if (!error.empty()) w.log().error(error + " syncing " + fn);
    if (indicator) indicator->setActive(false);
    w.log().info("Synced " + fn);
    // Other files, such as the games file, stay on the device after a sync; only delivered results
    // are removed below.
    if (!user) co_return;
    if (!synced) {
        results("upload pending " + file);
        co_return;
    }
    if (overruled)
        w.log().warning("The server already held other results of " + *user +
                        "; they stand, and this play's are not kept");
    else
        results("uploaded " + file);
    // Runs only after a successful sync, also when the server's copy won, since the file then
    // holds nothing the server lacks.
    if (auto removed = store->deleteFile(file); !removed) {
        w.log().error(removed.error());
    } else if (lastUser == file) {
        lastUser.clear();
        w.log().info("Removed user data file");
    }
}

// --- results -----------------------------------------------------------------------------

void dataControl::saveResults() {
    dataControl* c = instance.get();
    if (!c) {
        engine::log().info("Not logged in. Cant push save");
        return;
    }
    c->pushResults();
}

void dataControl::pushResults() {
    // Covers a pending check, a refusal, a failure and an already played game; only 1 and 2 go on.
    if (connectionState <= 0) {
        engine::log().info("Not logged in. Cant push save");
        return;
    }
    if (!saveData) {
        engine::guardFailed("dataControl.pushResults pushed nothing: there is no result record",
                            "start the level with its level controller, which begins the record");
        return;
    }
    // An online guest has no token and no fixed file name, so the record takes the create-only
    // route instead of the sync.
    if (connectionState == 2) {
        startRoutine(uploadGuest());
        return;
    }
    saveData->percentage = getPercentage(saveData->results);
    results("percentage " + std::to_string(saveData->percentage));
    const std::string file = resultsFileName(projectPrefix, username, gameID);
    lastUser = file;
    // The file must be on the device before the sync starts, because sync uploads what it reads
    // from the store and not the record in memory.
    if (auto* store = gameObject().world().service<engine::SaveStore>()) {
        if (auto saved = store->save(file, username, toJson(*saveData)); !saved)
            engine::log().error("Cannot save " + file + ": " + saved.error());
    }
    // Without this mark, a sync that finds the server at the known version would take the local
    // copy as unchanged and send nothing.
    syncBases[file].changed = true;
    startRoutine(sync(resultsSyncName(username, gameID)));
    engine::log().info("saved save");
}

engine::Routine dataControl::uploadGuest() {
    if (!saveData) co_return;
    const std::string number = std::to_string(getUniqueID());
    const std::string file = guestResultsFileName(projectPrefix, number, gameID);
    // The number goes into the record as well as the file name, so both name the same guest.
    saveData->username = number;
    auto* store = gameObject().world().service<engine::SaveStore>();
    if (!store) co_return;
    // The file waits on the Pending shelf until the server has it, so a failed upload (or a
    // program stopped during one) is delivered at the next start.
    if (auto saved = store->save(file, "guest", toJson(*saveData), engine::Shelf::Pending); !saved) {
        engine::log().error("Cannot save " + file + ": " + saved.error());
        co_return;
    }
    startRoutine(deliverGuest(file));
}

engine::Routine dataControl::deliverGuest(std::string file) {
    auto& w = gameObject().world();
    auto* cloud = w.service<engine::Cloud>();
    auto* store = w.service<engine::SaveStore>();
    // The same file can be asked for by uploadGuest and by retryPending; the second request ends
    // here.
    if (!cloud || !store || delivering.count(file)) co_return;
    delivering.insert(file);
    auto client = cloud->client(endpoint());
    std::string error;
    bool delivered = false;
    // One attempt is used up by each number that turns out to be taken, so at most eight names are
    // tried before the file is left for later.
    for (int attempt = 0; attempt < 8 && !delivered && error.empty(); ++attempt) {
        // Read again each time, because a clash in the previous attempt changes both the file's
        // name and its content.
        auto bytes = store->readFile(file, engine::Shelf::Pending);
        if (!bytes) {
            error = "the guest file " + file + " is gone";
            break;
        }
        auto put = client.upload(file, *bytes, engine::UploadCondition::IfAbsent);
        co_await answered(put);
        if (!put->isError()) {
            delivered = true;
        } else if (put->status() == 412) {
            // The name is taken: by this very file when an earlier answer was lost on the way,
            // otherwise by another guest, and then this one takes a new number.
            auto get = client.download(file);
            co_await answered(get);
            if (get->isError()) {
                error = get->error();
            } else if (nlohmann::json::parse(get->body(), nullptr, false) ==
                       nlohmann::json::parse(*bytes, nullptr, false)) {
                delivered = true;
            } else {
                // Parsed anew from the shelf and not taken from saveData, which may already belong
                // to another play or be empty after a restart.
                auto record = store->load(file, "guest", engine::Shelf::Pending);
                if (!record) {
                    error = "the guest file " + file + " cannot be read";
                    break;
                }
                const std::string number = std::to_string(getUniqueID());
                const std::string renamed = guestResultsFileName(projectPrefix, number, gameID);
                (*record)["username"] = number;
                // The new file is saved before the old one is deleted, so a stop between the two
                // steps still leaves a copy on the device.
                if (auto saved = store->save(renamed, "guest", *record, engine::Shelf::Pending); !saved) {
                    error = saved.error();
                    break;
                }
                (void)store->deleteFile(file, engine::Shelf::Pending);
                // The mark moves with the name and without a suspension in between, so a retry
                // cannot pick up the renamed file as a second delivery.
                delivering.erase(file);
                delivering.insert(renamed);
                w.log().info("Guest number taken on the server: " + file + " becomes " + renamed);
                // The next attempt, the final erase and the final delete all use this variable, so
                // they follow the new name.
                file = renamed;
            }
        } else {
            error = put->error();
        }
    }
    if (!delivered && error.empty()) error = "no free guest number found";
    delivering.erase(file);
    if (!error.empty()) w.log().error(error);
    w.log().info("Saved guest data");
    // The shelf copy goes only after the server has the content; otherwise it stays where the next
    // retryPending finds it.
    if (delivered) {
        (void)store->deleteFile(file, engine::Shelf::Pending);
        results("uploaded " + file);
    } else {
        w.log().info("Kept " + file + " for a later upload");
        results("upload pending " + file);
    }
}
