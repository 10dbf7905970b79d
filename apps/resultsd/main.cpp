// resultsd: logs learners in and serves the game's files over HTTP from a SQLite or PostgreSQL store.
#include "server/forwarder.h"
#include "server/http_server.h"
#include "server/settings.h"
#include "server/store.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int exitUsage = 64, exitNoInput = 66, exitUnavailable = 69, exitConfig = 78;

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "resultsd: %s\n", message.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Results server: stores learners' result files and the user file."};
    app.set_version_flag("--version", std::string("resultsd ") + TRAINER_VERSION);
    std::string configPath = server::defaultSettingsPath().string();
    std::string portFile;
    app.add_option("-c,--config", configPath, "settings file (TOML)")->capture_default_str();
    app.add_option("--port-file", portFile, "write the port to this file once listening (for port = 0)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return e.get_exit_code() == 0 ? 0 : (code ? exitUsage : 0);
    }

    auto logger = spdlog::stderr_color_mt("resultsd");
    spdlog::set_default_logger(logger);
    spdlog::cfg::load_env_levels();

    auto settings = server::loadSettings(configPath);
    if (!settings)
        return fail(settings.error().missing ? exitNoInput : exitConfig, settings.error().format());
    if (!settings->http.accessKey)
        return fail(exitConfig, configPath + ": [server] access_key is not set; every request needs it");
    if (!settings->login.gameId)
        return fail(exitConfig, configPath + ": [project] game_id is not set; the login route needs it");

    // Every open connection holds a file descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < settings->http.maxConnections + 64)
        spdlog::warn(
            "only {} file descriptors for up to {} connections: lower [server] max_connections or raise "
            "the limit (ulimit -n)",
            files.rlim_cur, settings->http.maxConnections);

    auto store = server::openStore(settings->store);
    if (!store)
        return fail(settings->store.postgresUrl.empty() ? exitConfig : exitUnavailable, store.error());
    spdlog::info("store: {}", (*store)->describe());

    // Signals go to one watcher thread, which stops the server; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    server::ResultsServer srv(**store, settings->http, settings->login, {}, {}, settings->dashboard,
                              settings->xapi);
    if (!srv.bind())
        return fail(exitUnavailable,
                    "cannot listen on " + settings->http.listen + ":" + std::to_string(settings->http.port));
    spdlog::info("listening on {}:{}{}", settings->http.listen, srv.port(), settings->http.endpoint);
    spdlog::info("logins for project '{}' game {}, learner tokens last {} min", settings->login.prefix,
                 *settings->login.gameId, settings->login.tokenLifetime.count());
    if (settings->dashboard.enabled) {
        try {
            spdlog::info("dashboard at {}/admin/ ({} instructors; results-admin instructor add NAME)",
                         settings->http.endpoint, (*store)->instructors().size());
        } catch (const server::StoreError& e) {
            return fail(exitUnavailable, e.what());
        }
    }
    std::optional<server::XapiForwarder> forwarder;
    if (settings->xapi.forwarding()) {
        forwarder.emplace(**store, settings->xapi,
                          server::xapi::Context{settings->xapi.homepage, settings->projectPrefix,
                                                settings->dashboard.passPercentage});
        forwarder->start();
        spdlog::info("forwarding learners' attempts to the record store at {}", settings->xapi.lrsEndpoint);
    }
    if (!portFile.empty()) {
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << srv.port() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }

    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (sig != 0) {
            spdlog::info("signal {}: stopping", sig);
            srv.stop();
        }
    });
    bool ok = srv.run();
    if (forwarder) forwarder->stop();
    // Wakes the watcher when the server stopped by itself.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    spdlog::info("stopped");
    return ok ? 0 : exitUnavailable;
}
