/*
 * Carries out the admin commands on one store, turning failures into AdminError with an exit code.
 * Learner accounts sit together in one user file, which changeUsers reads, alters and writes back
 * whole on the condition that its version has not moved. Instructors are separate entries in the
 * store, and their changes are also written to the audit log. The table and the CSV share
 * results(), which reads the results files one by one, while the xAPI export takes its attempts
 * from server::loadAttempts.
 */
#include "admin.h"

#include "server/http_server.h"
#include "server/names.h"
#include "server/passwords.h"
#include "server/records.h"

#include <algorithm>
#include <iomanip>
#include <spdlog/spdlog.h>
#include <sstream>

namespace admin {

// The version stays with the users it was read with, because changeUsers makes its write depend on
// it.
struct Admin::LoadedUsers {
    server::UserFile users;
    std::optional<std::int64_t> version; // nullopt when there is no user file yet
};

namespace {

// Called before the name reaches the store or becomes part of a file name. A refused name may hold
// odd characters, hence printable() in the message.
void checkUserName(const std::string& name) {
    std::string why;
    if (!server::isAllowedUserName(name, &why))
        throw AdminError(exitUsage, "user name '" + server::printable(name) + "': " + why);
}

// Store failures mean the database could not be reached or answered with an error.
template <class Body> auto guard(Body&& body) {
    // Just StoreError is translated; an AdminError passes through unchanged. Parsing is done
    // outside guard, so bad content keeps its own exit code and is not reported as an unreachable
    // store.
    try {
        return body();
    } catch (const server::StoreError& e) {
        throw AdminError(exitUnavailable, e.what());
    }
}

} // namespace

Admin::Admin(server::Store& store, std::string prefix, server::xapi::Context xapi)
    : m_store(store), m_prefix(std::move(prefix)), m_xapi(std::move(xapi)) {
    // Overrides whatever prefix the caller's context held, so the statements and the file names
    // use the same one.
    m_xapi.prefix = m_prefix;
}

Admin::LoadedUsers Admin::loadUsers() {
    const auto name = server::userFileName(m_prefix);
    auto file = guard([&] { return m_store.get(name); });
    // A missing file counts as no users and no version, which lets the first addUser create it.
    if (!file) return {};
    auto users = server::parseUserFile(file->content);
    if (!users) throw AdminError(exitBadContent, name + ": " + users.error());
    return {std::move(*users), file->info.version};
}

// Read, change, write back on the version read; if someone else wrote in between, start again.
template <class Change> void Admin::changeUsers(Change&& change) {
    const auto name = server::userFileName(m_prefix);
    // `change` can run up to five times, on freshly read users each time, so it must not touch
    // anything but its argument. If it throws, nothing has been written in that attempt.
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto loaded = loadUsers();
        change(loaded.users);
        // Example: users read at version 7 are written only if the file is still at 7; had someone
        // stored 8 meanwhile, the write conflicts and the next attempt starts from 8. With no
        // file, mustNotExist catches two tools creating it at once.
        auto condition = loaded.version ? server::WriteCondition::matchVersion(*loaded.version)
                                        : server::WriteCondition::mustNotExist();
        auto result = guard([&] {
            return m_store.write(name, server::encodeUserFile(loaded.users), condition, server::nowMs());
        });
        if (result.outcome != server::WriteOutcome::Conflict) return;
    }
    throw AdminError(exitUnavailable, name + " keeps changing under us; try again");
}

void Admin::addUser(const std::string& name, const std::string& password, bool replace) {
    checkUserName(name);
    if (password.empty()) throw AdminError(exitNoInput, "empty password for " + name);
    // Hashed once, outside changeUsers, so that a conflict does not repeat the work.
    auto hash = server::hashPassword(password);
    if (!hash) throw AdminError(exitUnavailable, "not enough memory to hash the password");
    changeUsers([&](server::UserFile& users) {
        // Tested inside the change, so each attempt checks the file as it is then, including a
        // user someone else has just added.
        if (users.count(name) && !replace)
            throw AdminError(exitBadContent,
                             "user " + name + " already exists (--replace sets a new password)");
        users[name] = server::UserLoginRecord{name, *hash};
    });
    // A new password ends the logins made with the old one.
    if (replace) guard([&] { return m_store.removeTokens(name); });
    spdlog::info("user {} {}", name, replace ? "added or given a new password" : "added");
}

void Admin::removeUser(const std::string& name) {
    checkUserName(name);
    changeUsers([&](server::UserFile& users) {
        // Throwing here leaves before the write, so an unknown name changes neither the file nor
        // the tokens.
        if (!users.erase(name)) throw AdminError(exitNoInput, "no user " + name);
    });
    // Tokens go after the user: in the opposite order, a login between the two steps could leave a
    // new token behind.
    guard([&] { return m_store.removeTokens(name); });
    spdlog::info("user {} removed", name);
}

std::vector<std::string> Admin::userNames() {
    std::vector<std::string> out;
    for (const auto& [name, record] : loadUsers().users) out.push_back(name);
    return out;
}

std::vector<server::ResultRow> Admin::results(const Filter& filter) {
    std::vector<server::ResultRow> rows;
    for (const auto& info : guard([&] { return m_store.list(m_prefix + "_"); })) {
        auto name = server::parseResultsFileName(info.name, m_prefix);
        // The listing matches by the start of the name alone, so names that do not parse as
        // results files are passed over.
        if (!name) continue;
        // Both filters work on the parsed name, which spares fetching files that would be dropped
        // anyway.
        if (filter.game && name->gameId != *filter.game) continue;
        // The kind is tested as well as the name because a guest's number could equal a learner's
        // user name.
        if (filter.user && (name->kind != server::FileKind::LearnerResults || name->who != *filter.user))
            continue;
        auto file = guard([&] { return m_store.get(info.name); });
        if (!file) continue; // removed since the listing
        auto records = server::rowsOf(*file, *name);
        // One unreadable file fails the whole listing, unlike exportXapi, which warns and goes on.
        if (!records) throw AdminError(exitBadContent, info.name + ": " + records.error());
        for (auto& row : *records) rows.push_back(std::move(row));
    }
    return rows;
}

void Admin::printResults(const Filter& filter, std::ostream& out) {
    auto rows = results(filter);
    // std::setw holds for the next item alone, so each column sets its own. The headings count the
    // unit signs of the rows: DURATION is 9 wide for 8 digits and "s", SCORE 6 for 5 and "%".
    out << std::left << std::setw(20) << "USER" << std::setw(6) << "GAME" << std::setw(27) << "DATE"
        << std::right << std::setw(9) << "DURATION" << std::setw(6) << "SCORE"
        << "  "
        << "PLATFORM"
        << "\n";
    for (const auto& row : rows) {
        const auto& r = row.record;
        std::string who =
            row.name.kind == server::FileKind::GuestResults ? "guest " + row.name.who : row.name.who;
        out << std::left << std::setw(20) << server::terminalSafe(who) << std::setw(6) << r.gameID
            << std::setw(27) << server::terminalSafe(r.dateTime) << std::right << std::setw(8) << r.duration
            << "s" << std::setw(5) << r.percentage << "%"
            << "  " << server::terminalSafe(r.platform) << "\n";
    }
}

void Admin::showResult(const std::string& who, std::int32_t game, bool guest, std::ostream& out) {
    // A guest is given by number, so the rule for user names is not applied; the finished file
    // name is checked below in either case.
    if (!guest) checkUserName(who);
    const auto name = guest ? server::guestResultsFileName(m_prefix, who, game)
                            : server::resultsFileName(m_prefix, who, game);
    if (!server::isAllowedFileName(name))
        throw AdminError(exitUsage, "not a results file name: " + server::printable(name));
    auto file = guard([&] { return m_store.get(name); });
    if (!file) throw AdminError(exitNoInput, "no results file " + name);
    auto records = server::parseSaveFile(file->content);
    if (!records) throw AdminError(exitBadContent, name + ": " + records.error());
    out << "file: " << name << " (version " << file->info.version << ", stored "
        << server::isoUtc(file->info.modifiedMs) << ")\n";
    for (const auto& [key, r] : *records) {
        out << "user: " << server::terminalSafe(r.username) << "\ngame: " << r.gameID
            << "\ndate: " << server::terminalSafe(r.dateTime) << "\nduration: " << r.duration
            << " s\nscore: " << r.percentage << "% (" << r.pointsEarned() << " of " << r.pointsAvailable()
            << ")\nplatform: " << server::terminalSafe(r.platform) << "\n";
        for (std::size_t i = 0; i < r.answers.size(); ++i) {
            // Built as one string first, because setw would otherwise pad just the opening
            // bracket. Answers 1 and 3 give "[1, 3]", 6 characters, padded to 20.
            std::ostringstream answers;
            answers << "[";
            for (std::size_t j = 0; j < r.answers[i].size(); ++j)
                answers << (j ? ", " : "") << r.answers[i][j];
            answers << "]";
            // Questions are numbered from 1. std::right is set again after the padded answers so
            // that the next question number lines up on the right.
            out << "  question " << std::setw(2) << i + 1 << "  " << std::left << std::setw(20)
                << answers.str() << std::right << (r.results[i] ? "right" : "wrong") << "\n";
        }
    }
}

// The rows are gathered in full before anything is written, so a failure in results() leaves no
// partial CSV in `out`.
void Admin::exportCsv(const Filter& filter, std::ostream& out) { out << server::resultsCsv(results(filter)); }

void Admin::resetAttempt(const std::string& user, std::int32_t game) {
    checkUserName(user);
    const auto name = server::resultsFileName(m_prefix, user, game);
    // A false result means there was no file to remove; the name built above serves the messages.
    if (!guard([&] {
            return server::resetAttempt(m_store, m_prefix, user, game, "results-admin", server::nowMs());
        }))
        throw AdminError(exitNoInput, "no results file " + name);
    spdlog::warn("attempt reset: removed {} so that {} may play game {} again", name, user, game);
}

void Admin::exportXapi(const Filter& filter, std::ostream& out) {
    // Checked before the store is read, since no statement can name a learner's account without
    // it.
    if (m_xapi.homepage.empty())
        throw AdminError(exitConfig, "[xapi] homepage is not set; it names the learners' accounts");
    auto set = guard([&] { return server::loadAttempts(m_store, m_prefix); });
    for (const auto& name : set.unreadable) spdlog::warn("{}: not the file encoding; left out", name);
    server::AttemptFilter f;
    f.game = filter.game;
    f.learner = filter.user;
    std::size_t count = 0;
    for (const auto& row : set.rows) {
        if (!f.matches(row)) continue;
        // One attempt can give several statements, so the count logged at the end is of
        // statements, not attempts.
        for (const auto& statement : server::xapi::statements(row, m_xapi)) {
            out << statement.dump() << "\n";
            ++count;
        }
    }
    spdlog::info("{} statements", count);
}

void Admin::addInstructor(const std::string& name, const std::string& password, bool replace) {
    checkUserName(name);
    if (password.empty()) throw AdminError(exitNoInput, "empty password for " + name);
    auto hash = server::hashPassword(password);
    if (!hash) throw AdminError(exitUnavailable, "not enough memory to hash the password");
    // Without `replace`, false means the name is taken; throwing here keeps a refused change out
    // of the audit log.
    if (!guard([&] { return m_store.putInstructor({name, *hash, server::nowMs()}, replace); }))
        throw AdminError(exitBadContent,
                         "instructor " + name + " already exists (--replace sets a new password)");
    guard([&] {
        m_store.appendAudit({0, server::nowMs(), "results-admin",
                             replace ? "instructor password" : "instructor added", name, ""});
        return 0;
    });
    spdlog::info("instructor {} {}", name, replace ? "added or given a new password" : "added");
}

void Admin::removeInstructor(const std::string& name) {
    checkUserName(name);
    if (!guard([&] { return m_store.removeInstructor(name); }))
        throw AdminError(exitNoInput, "no instructor " + name);
    guard([&] {
        m_store.appendAudit({0, server::nowMs(), "results-admin", "instructor removed", name, ""});
        return 0;
    });
    spdlog::info("instructor {} removed", name);
}

std::vector<std::string> Admin::instructorNames() {
    std::vector<std::string> out;
    for (const auto& i : guard([&] { return m_store.instructors(); })) out.push_back(i.name);
    return out;
}

void Admin::printAudit(std::size_t limit, std::ostream& out) {
    // The gap before the detail is written only when there is one, so lines without it have no
    // trailing blanks.
    for (const auto& e : guard([&] { return m_store.audit(limit); }))
        out << server::isoUtc(e.atMs) << "  " << server::terminalSafe(e.actor) << "  "
            << server::terminalSafe(e.action) << "  " << server::terminalSafe(e.subject)
            << (e.detail.empty() ? "" : "  ") << server::terminalSafe(e.detail) << "\n";
}

void Admin::printOutbox(std::ostream& out) {
    for (auto state :
         {server::OutboxState::Pending, server::OutboxState::Sent, server::OutboxState::Rejected}) {
        const auto items = guard([&] { return m_store.outbox(state); });
        out << server::outboxStateName(state) << ": " << items.size() << "\n";
        // Sent items are only counted; the pending and rejected ones are listed with their number
        // of sends and last error.
        if (state == server::OutboxState::Sent) continue;
        for (const auto& item : items)
            out << "  " << item.name << " version " << item.version << ", " << item.attempts << " sends"
                << (item.lastError.empty() ? "" : ", last: ") << server::terminalSafe(item.lastError) << "\n";
    }
}

std::size_t Admin::retryRejected() {
    return guard([&] { return m_store.requeueRejected(server::nowMs()); });
}

} // namespace admin
