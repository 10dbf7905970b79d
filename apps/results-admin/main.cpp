// results-admin: manages the users of the user file and the learners' results held by the results server.
#include "admin.h"
#include "server/names.h"
#include "server/settings.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Returns the code it was given, so that callers can report and leave in one statement.
int fail(int code, const std::string& message) {
    // Messages may quote stored text (a key, a field): never raw to the terminal.
    std::cerr << "results-admin: " << server::terminalSafe(message) << "\n";
    return code;
}

// The first line of standard input; on a terminal it asks for it without echo.
std::string readPassword(const std::string& user) {
    // Piped input is read as it comes, with no prompt and no change to terminal settings.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        // The prompt goes to standard error, which keeps it out of redirected output; the flush
        // shows it before the read blocks.
        std::cerr << "password for " << user << ": " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is cleared, so the terminal still handles line editing such as backspace.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter that ended the password was not echoed, so the line break is written here.
        std::cerr << "\n";
    }
    // Input with Windows line ends leaves a carriage return that would become part of the
    // password: "abc\r" gives "abc". An empty line or end of input gives an empty string, which
    // addUser and addInstructor refuse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

// Declares the commands, parses, then loads the settings and opens the store, so a usage error or
// --help needs neither. One command then runs, and its failure comes back as the exit code.
int main(int argc, char** argv) {
    CLI::App app{"Manages the users and the results of the results server."};
    app.set_version_flag("--version", std::string("results-admin ") + TRAINER_VERSION);
    // One subcommand is required here and again in each group, so the chain of tests at the end
    // finds a single command to run.
    app.require_subcommand(1);
    std::string configPath = server::defaultSettingsPath().string();
    // Stays without a value unless the option is given, which is how the settings' prefix is used
    // by default.
    std::optional<std::string> prefixOverride;
    app.add_option("-c,--config", configPath, "settings file (TOML), shared with resultsd")
        ->capture_default_str();
    app.add_option("--prefix", prefixOverride,
                   "project prefix of the file names (default: [project] prefix)");

    // The options are bound to these variables by reference and filled during parse. Commands can
    // share them because one command runs per call; `results show` even puts a guest's number in
    // `name`.
    std::string name, password;
    bool replace = false, guest = false;
    std::int32_t game = 0;
    admin::Filter filter;
    std::string output;

    auto* user = app.add_subcommand("user", "users of the user file")->require_subcommand(1);
    auto* userAdd = user->add_subcommand("add", "add a user; the password is read from standard input");
    userAdd->add_option("name", name, "user name")->required();
    userAdd->add_flag("--replace", replace, "give an existing user a new password");
    auto* userRemove = user->add_subcommand("remove", "remove a user");
    userRemove->add_option("name", name, "user name")->required();
    auto* userList = user->add_subcommand("list", "list the user names");

    auto* results = app.add_subcommand("results", "learners' results")->require_subcommand(1);
    // Binds the same filter to the results list, the CSV export and the xAPI export, so --user and
    // --game mean the same in each.
    auto addFilter = [&](CLI::App* cmd) {
        cmd->add_option("--user", filter.user, "only this learner");
        cmd->add_option("--game", filter.game, "only this game number");
    };
    auto* resultsList =
        results->add_subcommand("list", "list results: user, game, date, duration, score, platform");
    addFilter(resultsList);
    auto* resultsShow = results->add_subcommand("show", "show one result with each question's answers");
    resultsShow->add_option("who", name, "user name, or the guest's number with --guest")->required();
    resultsShow->add_option("game", game, "game number")->required();
    resultsShow->add_flag("--guest", guest, "a guest's result");
    auto* resultsExport = results->add_subcommand("export", "export results as CSV (RFC 4180)");
    addFilter(resultsExport);
    resultsExport->add_option("-o,--output", output, "write to this file instead of standard output");
    auto* resultsReset =
        results->add_subcommand("reset", "remove a learner's results file so they may play again");
    resultsReset->add_option("user", name, "user name")->required();
    resultsReset->add_option("game", game, "game number")->required();

    auto* instructor =
        app.add_subcommand("instructor", "instructors who sign in to the dashboard")->require_subcommand(1);
    auto* instructorAdd =
        instructor->add_subcommand("add", "add an instructor; the password is read from standard input");
    instructorAdd->add_option("name", name, "instructor name")->required();
    instructorAdd->add_flag("--replace", replace, "give an existing instructor a new password");
    auto* instructorRemove = instructor->add_subcommand("remove", "remove an instructor");
    instructorRemove->add_option("name", name, "instructor name")->required();
    auto* instructorList = instructor->add_subcommand("list", "list the instructors");

    auto* exporting = app.add_subcommand("export", "export the learners' attempts")->require_subcommand(1);
    auto* exportXapi =
        exporting->add_subcommand("xapi", "xAPI 1.0.3 statements of every attempt, one JSON object a line");
    addFilter(exportXapi);
    exportXapi->add_option("-o,--output", output, "write to this file instead of standard output");

    std::size_t auditLimit = 100;
    auto* audit = app.add_subcommand("audit", "the audit log, newest first");
    audit->add_option("-n,--limit", auditLimit, "lines at most")->capture_default_str();

    auto* xapiCmd =
        app.add_subcommand("xapi", "forwarding to the learning record store")->require_subcommand(1);
    auto* xapiStatus = xapiCmd->add_subcommand("status", "attempts waiting, sent and refused");
    auto* xapiRetry = xapiCmd->add_subcommand("retry", "send the refused attempts again");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive as exceptions too: app.exit prints the text and returns
        // 0 for them. The library's various error codes become the single exitUsage, 64.
        int code = app.exit(e);
        return code == 0 ? 0 : admin::exitUsage;
    }

    // Logs go to standard error because standard output carries the CSV and the JSON lines, which
    // a log line would spoil. The levels from the environment are loaded after the new logger is
    // in place.
    spdlog::set_default_logger(spdlog::stderr_color_mt("results-admin"));
    spdlog::cfg::load_env_levels();

    // A missing settings file and a faulty one give different exit codes, 66 and 78, so scripts
    // can tell them apart.
    auto settings = server::loadSettings(configPath);
    if (!settings)
        return fail(settings.error().missing ? admin::exitNoInput : admin::exitConfig,
                    settings.error().format());
    const std::string prefix = prefixOverride.value_or(settings->projectPrefix);
    // The prefix begins the names of the files the tool works on, so it is checked before the
    // store is opened. An empty one skips the check.
    if (!prefix.empty() && !server::isAllowedFileName(prefix))
        return fail(admin::exitConfig,
                    "project prefix '" + server::printable(prefix) + "' is not allowed in file names");

    // A store that does not open is blamed on the settings when no PostgreSQL address is set; with
    // one, the database counts as unavailable.
    auto store = server::openStore(settings->store);
    if (!store)
        return fail(settings->store.postgresUrl.empty() ? admin::exitConfig : admin::exitUnavailable,
                    store.error());

    try {
        admin::Admin tool(
            **store, prefix,
            server::xapi::Context{settings->xapi.homepage, prefix, settings->dashboard.passPercentage});
        // Writes to `output`, or to standard output when it is empty.
        auto writeOut = [&](auto&& write) {
            // The comma expression runs the writer and yields 0, so that this return has type int
            // like the others in the lambda.
            if (output.empty()) return write(std::cout), 0;
            // Binary mode keeps the line ends as the exporters write them.
            std::ofstream out(output, std::ios::binary);
            if (!out) return fail(73, "cannot write " + output);
            write(out);
            return 0;
        };
        // A subcommand converts to true when it was given on the command line.
        if (*userAdd) {
            std::string pw = readPassword(name);
            tool.addUser(name, pw, replace);
            std::fill(pw.begin(), pw.end(), '\0');
        } else if (*userRemove) {
            tool.removeUser(name);
        } else if (*userList) {
            for (const auto& n : tool.userNames()) std::cout << server::terminalSafe(n) << "\n";
        } else if (*resultsList) {
            tool.printResults(filter, std::cout);
        } else if (*resultsShow) {
            tool.showResult(name, game, guest, std::cout);
        } else if (*resultsExport) {
            // The code is returned directly, so that an output file that cannot be opened is not
            // reported as success by the final return 0.
            return writeOut([&](std::ostream& out) { tool.exportCsv(filter, out); });
        } else if (*resultsReset) {
            tool.resetAttempt(name, game);
        } else if (*exportXapi) {
            return writeOut([&](std::ostream& out) { tool.exportXapi(filter, out); });
        } else if (*instructorAdd) {
            std::string pw = readPassword(name);
            tool.addInstructor(name, pw, replace);
            std::fill(pw.begin(), pw.end(), '\0');
        } else if (*instructorRemove) {
            tool.removeInstructor(name);
        } else if (*instructorList) {
            for (const auto& n : tool.instructorNames()) std::cout << server::terminalSafe(n) << "\n";
        } else if (*audit) {
            tool.printAudit(auditLimit, std::cout);
        } else if (*xapiStatus) {
            tool.printOutbox(std::cout);
        } else if (*xapiRetry) {
            std::cout << tool.retryRejected() << " attempts will be sent again\n";
        }
    } catch (const admin::AdminError& e) {
        // Errors thrown by the tool already carry their exit code; fail() makes any stored text in
        // the message fit for the terminal.
        return fail(e.code(), e.what());
    }
    return 0;
}
