// The admin tool's commands over a Store: users in the user file, and the learners' results files.
//
// Each command writes its normal output to `out` and returns an exit code; problems are reported as
// AdminError with the code the tool exits with.
#pragma once

#include "server/csv.h"
#include "server/store.h"
#include "server/xapi.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace admin {

inline constexpr int exitUsage = 64, exitBadContent = 65, exitNoInput = 66, exitUnavailable = 69,
                     exitConfig = 78;

class AdminError : public std::runtime_error {
public:
    AdminError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

struct Filter {
    std::optional<std::string> user;
    std::optional<std::int32_t> game;
};

class Admin {
public:
    // `xapi.homepage` may stay empty until xAPI statements are asked for.
    Admin(server::Store& store, std::string prefix, server::xapi::Context xapi = {});

    // With `replace`, the learner tokens of earlier logins of that user stop working.
    void addUser(const std::string& name, const std::string& password, bool replace);
    // Also ends the user's learner tokens.
    void removeUser(const std::string& name);
    std::vector<std::string> userNames();

    // Every results record of this project, learners and guests, in file-name order.
    std::vector<server::ResultRow> results(const Filter& filter);
    void printResults(const Filter& filter, std::ostream& out);
    // One result with each question's answer array and whether it was right.
    void showResult(const std::string& who, std::int32_t game, bool guest, std::ostream& out);
    void exportCsv(const Filter& filter, std::ostream& out);
    // Removes the learner's results file so that they may play for a score again; the file is kept in
    // the archive and the reset in the audit log.
    void resetAttempt(const std::string& user, std::int32_t game);
    // The learners' attempts as xAPI statements, one JSON object a line; archived attempts too.
    void exportXapi(const Filter& filter, std::ostream& out);

    // Instructors of the dashboard; a new password or a removal ends their sign-ins.
    void addInstructor(const std::string& name, const std::string& password, bool replace);
    void removeInstructor(const std::string& name);
    std::vector<std::string> instructorNames();
    // The newest `limit` lines of the audit log, newest first.
    void printAudit(std::size_t limit, std::ostream& out);

    // The forwarding outbox: how many attempts wait, were sent, were refused by the record store.
    void printOutbox(std::ostream& out);
    // Refused attempts are tried again; returns how many.
    std::size_t retryRejected();

private:
    struct LoadedUsers;
    LoadedUsers loadUsers();
    void saveUsers(const LoadedUsers& users);
    template <class Change> void changeUsers(Change&& change);

    server::Store& m_store;
    std::string m_prefix;
    server::xapi::Context m_xapi;
};

} // namespace admin
