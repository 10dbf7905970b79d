/*
 * Turns an argument vector into one run of a level and maps each outcome to an exit code. The
 * stages go from cheap to costly: parsing, option checks, level, start step, input script,
 * settings, log file, window, and last the run itself. A stage that fails prints a "play:" message
 * to err and returns at once, so later stages can rely on what earlier ones produced. --check and
 * --graph return early, before script, settings and window are touched. The run borrows pointers
 * and references to locals of commandLine, which therefore have to outlive it.
 */
#include "CommandLine.h"

#include "Graph.h"
#include "InputScript.h"
#include "Recorder.h"
#include "Runner.h"
#include "Settings.h"
#include "StartAt.h"
#include "Timelines.h"
#include "WindowRun.h"
#include "engine/Log.h"
#include "engine/Statics.h"
#include "engine/Transcript.h"
#include "engine/World.h"
#include "engine/level/Level.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fstream>
#include <ostream>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>

namespace play {

namespace {

// The texts go into a column seven characters wide in the log file, the length of "warning". The
// switch has no default, so a compiler can point out a newly added level; the return after it
// covers values outside the enum.
const char* levelName(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Info:
        return "info";
    case engine::LogLevel::Warning:
        return "warning";
    case engine::LogLevel::Error:
        return "error";
    }
    return "";
}

// Engine diagnostics reach the terminal through spdlog: warnings and errors by default,
// whatever SPDLOG_LEVEL asks for otherwise. Restores the previous logger when done.
class TerminalLog {
public:
    // The initializer list saves the current default logger before the body replaces it; the
    // destructor needs that saved one.
    explicit TerminalLog(std::ostream& err) : m_previous(spdlog::default_logger()) {
        // The second argument makes the sink flush after each message, so diagnostics keep their
        // place among the lines that are printed to err directly.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(err, true);
        auto logger = std::make_shared<spdlog::logger>("engine", sink);
        logger->set_pattern("play: %l: %v");
        // The order matters: warn is the starting level, the logger is then registered as the
        // default, and load_env_levels comes last because it changes registered loggers. Without
        // SPDLOG_LEVEL it changes nothing and warn stays.
        logger->set_level(spdlog::level::warn);
        spdlog::set_default_logger(logger);
        spdlog::cfg::load_env_levels();
    }
    // The sink refers to the caller's stream, so the default logger has to be swapped back before
    // that stream can go away.
    ~TerminalLog() { spdlog::set_default_logger(m_previous); }
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

private:
    std::shared_ptr<spdlog::logger> m_previous;
};

// The level folder must hold a level file; anything else is a missing input.
bool levelMissing(const std::string& dir, std::ostream& err) {
    // With an error_code the filesystem calls do not throw; a path that cannot be examined answers
    // false and is reported as missing.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        fmt::print(err, "play: {}: no such level folder\n", dir);
        return true;
    }
    if (!std::filesystem::exists(std::filesystem::path(dir) / engine::Level::levelFile, ec)) {
        fmt::print(err, "play: {}: not a level folder (it has no {})\n", dir, engine::Level::levelFile);
        return true;
    }
    return false;
}

// Serves for errors and, under --check, for warnings too. One entry ends with "1 error in DIR",
// two with "2 errors in DIR".
void printErrors(const engine::ContentErrors& errors, const std::string& dir, std::ostream& err) {
    for (auto& e : errors) fmt::print(err, "play: {}\n", e.text());
    fmt::print(err, "play: {} error{} in {}\n", errors.size(), errors.size() == 1 ? "" : "s", dir);
}

} // namespace

int commandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* stop) {
    CLI::App app{
        "play: runs a level of the training game.\n\n"
        "Plays LEVELDIR from its first scene. stdout carries a transcript of what the learner sees "
        "and hears; the engine log goes to --log and, from warnings up, to stderr (SPDLOG_LEVEL "
        "changes that). Without --headless the level plays in a window. Exit codes: 0 done, 64 usage, "
        "65 errors in the level or the input script, 66 missing level or script, 69 no window can be "
        "opened, 73 log file or screenshot not writable, 78 bad settings, 130 interrupted.",
        "play"};
    app.set_version_flag("--version", "play 0.1.0");
    std::string levelDir, script, logFile, config;
    bool headless = false, check = false, fullscreen = false, graph = false, watch = false;
    std::string startAt, graphFormat = "text", recordFile;
    double seconds = 0;
    float delta = 1.0f / 60.0f;
    std::vector<std::string> screenshots;
    std::string size;
    app.add_option("LEVELDIR", levelDir, "The level folder (holding level.yaml)")->required();
    app.add_flag("--headless", headless, "Run without a window, stepping a fixed delta as fast as possible");
    app.add_option("--seconds", seconds, "Simulated seconds to run; 0 runs until the program quits")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // The option's pointer is kept because its count() tells whether --delta was typed at all,
    // which the value cannot show when someone types the default.
    auto* deltaOption = app.add_option("--delta", delta,
                                       "Simulated seconds per frame (in the window: step exactly this, never "
                                       "waiting, instead of the real time)")
                            ->capture_default_str()
                            ->check(CLI::PositiveNumber);
    // Repeated uses are flattened into one list: "--screenshot 1.5 a.png --screenshot 3 b.png"
    // gives four strings, which are paired up again after parsing.
    app.add_option("--screenshot", screenshots,
                   "Write a PNG of the window's frame at simulated time T to FILE (repeatable; the run then "
                   "steps a fixed delta and ends after the last one unless --seconds is given)")
        ->type_name("T FILE")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--fullscreen", fullscreen, "Fill the screen with the window");
    app.add_option("--size", size,
                   "The window's size in pixels, as WxH (default from the settings, 1280x720)");
    app.add_flag("--check", check, "Check the level without running it: list every error, exit 65 if any");
    app.add_flag("--graph", graph,
                 "Print the level's timelines as graphs (steps, what ends them, jumps) and exit");
    app.add_option("--format", graphFormat, "The graph's format: text (the default) or dot (Graphviz)")
        ->check(CLI::IsMember({"text", "dot"}));
    app.add_option("--start-at", startAt,
                   "Start the timeline at this step (its name or index), logged in as the settings' test "
                   "learner or as a guest");
    app.add_flag("--watch", watch,
                 "In the window: reload the level when one of its files is saved, at the step that was live");
    app.add_option("--record", recordFile,
                   "In the window: write what the learner does to this file as an input script");
    app.add_option("--input", script, "Input script to play (format: apps/play/README.md)");
    app.add_option("--log", logFile, "Write the whole engine log to this file");
    app.add_option("--config", config, "Settings file (TOML) over the embedded defaults");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version. exit() prints the text and answers 0 for
        // those; its other codes are folded into exitUsage.
        int code = app.exit(e, out, err);
        return code == 0 ? exitOk : exitUsage;
    }

    std::vector<Screenshot> shots;
    if (screenshots.size() % 2 != 0) {
        fmt::print(err, "play: --screenshot takes a time and a file: --screenshot T FILE\n");
        return exitUsage;
    }
    for (std::size_t i = 0; i + 1 < screenshots.size(); i += 2) {
        double t = -1;
        try {
            std::size_t used = 0;
            t = std::stod(screenshots[i], &used);
            // stod stops at the first character it cannot use, so "2s" yields 2 with used at 1 of
            // 2 characters. Comparing used with the length rejects such a tail.
            if (used != screenshots[i].size()) t = -1;
        } catch (const std::exception&) {}
        // Written as a negated comparison so that NaN, which stod accepts as "nan", is refused
        // along with negative times and the -1 that marks a failed conversion.
        if (!(t >= 0)) {
            fmt::print(err, "play: --screenshot: the time must be a number of seconds, not \"{}\"\n",
                       screenshots[i]);
            return exitUsage;
        }
        shots.push_back({t, screenshots[i + 1]});
    }
    // 0 means that --size was not given; the window options then fall back to the settings.
    int width = 0, height = 0;
    if (!size.empty()) {
        char x = 0;
        std::istringstream in(size);
        // Reading the height up to the end of the text sets eof, so "1280x720" passes while
        // "1280x720p" leaves a character behind and is refused.
        if (!(in >> width >> x >> height) || x != 'x' || width <= 0 || height <= 0 || !in.eof()) {
            fmt::print(err, "play: --size: expected WIDTHxHEIGHT in pixels, such as 1280x720, not \"{}\"\n",
                       size);
            return exitUsage;
        }
    }
    // Checked before the level is read, so a contradictory command line gives 64 even when the
    // level is missing as well.
    if (headless && (!shots.empty() || fullscreen || !size.empty() || watch || !recordFile.empty())) {
        fmt::print(err,
                   "play: --screenshot, --fullscreen, --size, --watch and --record need the window; leave "
                   "out --headless\n");
        return exitUsage;
    }

    // Installed before the level is loaded so that messages logged during loading reach err too;
    // it stays in place until this function returns.
    TerminalLog terminal(err);
    if (levelMissing(levelDir, err)) return exitNoInput;
    auto level = engine::Level::load(levelDir);
    // Handled first, so --check wins when --graph is given too. Warnings fail a check with 65,
    // whereas the paths below go on without looking at them.
    if (check) {
        if (!level) {
            printErrors(level.error(), levelDir, err);
            return exitBadContent;
        }
        // A check is strict: names that a run would resolve other than meant count as errors.
        if (!level->warnings().empty()) {
            printErrors(level->warnings(), levelDir, err);
            return exitBadContent;
        }
        fmt::print(out, "{}: no errors ({} scenes, {} assets, {} content templates)\n", levelDir,
                   level->scenes().size(), level->assetCount(), level->contentPaths().size());
        return exitOk;
    }
    if (!level) {
        printErrors(level.error(), levelDir, err);
        return exitBadContent;
    }
    if (graph) {
        // The timelines are read in the shared engine world, so the reading is enclosed by resets.
        // They hold plain pointers to step objects and controllers, which is why the graph is
        // written before the second reset.
        engine::resetRun();
        writeGraph(readTimelines(*level, engine::world()),
                   graphFormat == "dot" ? GraphFormat::Dot : GraphFormat::Text, out);
        engine::resetRun();
        return exitOk;
    }
    // Looks up the asked step by the same reset, read, reset sequence as the graph. The answer
    // goes into a local so that the second reset can run before it is returned.
    auto startOf = [](const engine::Level& l, const std::string& asked) {
        engine::resetRun();
        auto found = findStart(readTimelines(l, engine::world()), asked);
        engine::resetRun();
        return found;
    };
    std::optional<StartPoint> start;
    if (!startAt.empty()) {
        auto found = startOf(*level, startAt);
        if (!found) {
            fmt::print(err, "play: --start-at: {}\n", found.error());
            // A step that cannot be found counts as a bad command line (64), not as bad level
            // content (65).
            return exitUsage;
        }
        start = *found;
    }

    // Loaded before the window is opened, so a script with errors ends the program without a
    // window appearing. Its errors are all printed, not just the first.
    std::optional<InputScript> input;
    if (!script.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(script, ec)) {
            fmt::print(err, "play: {}: no such input script\n", script);
            return exitNoInput;
        }
        auto parsed = InputScript::load(script);
        if (!parsed) {
            for (auto& e : parsed.error()) fmt::print(err, "play: {}\n", e.text());
            return exitBadContent;
        }
        input = std::move(*parsed);
    }

    // A file named with --config must exist. Without the option the path comes from
    // userSettingsFile() and no such test is made here.
    if (!config.empty() && !std::filesystem::is_regular_file(config)) {
        fmt::print(err, "play: {}: no such settings file\n", config);
        return exitNoInput;
    }
    auto settings = loadSettings(config.empty() ? userSettingsFile() : std::optional(config));
    if (!settings) {
        fmt::print(err, "play: {}\n", settings.error());
        return exitConfig;
    }

    // Declared outside the block because the log callback below captures it by reference and
    // writes to it during the run. Opening truncates, so an earlier log of that name is replaced.
    std::ofstream logOut;
    if (!logFile.empty()) {
        logOut.open(logFile, std::ios::trunc);
        if (!logOut) {
            fmt::print(err, "play: {}: cannot write the log file\n", logFile);
            return exitCannotCreate;
        }
    }
    // Stays null with --headless; the hooks pointer and the checks after the run rely on that.
    std::unique_ptr<WindowRun> window;
    if (!headless) {
        frontend::WindowOptions w;
        // The command line wins over the settings: with --size 800x600 and settings of 1280x720
        // the window is asked for at 800x600.
        w.width = width ? width : settings->width;
        w.height = height ? height : settings->height;
        // Either source can turn fullscreen on, and neither can turn off the other's choice.
        w.fullscreen = fullscreen || settings->fullscreen;
        // Screenshots force fixed steps even without --delta. This has to be read before shots is
        // moved into the WindowRun below.
        w.fixedDelta = deltaOption->count() > 0 || !shots.empty();
        w.uiScale = settings->uiScale;
        w.subtitles = settings->subtitles;
        w.mode = settings->headsetMode ? frontend::Mode::Headset : frontend::Mode::Mobile;
        w.volumes = {settings->masterVolume, settings->musicVolume, settings->speechVolume, 1};
        auto opened = frontend::Window::open(w, level->folder());
        if (!opened) {
            fmt::print(err, "play: {}; use --headless to play without a window\n", opened.error());
            return exitUnavailable;
        }
        // The last argument is true when no positive --seconds was given, so an explicit
        // "--seconds 0" counts as leaving it out.
        window = std::make_unique<WindowRun>(std::move(*opened), std::move(shots), seconds <= 0);
        if (!recordFile.empty()) {
            // The recorder is tested while it is still held here; only a working one is handed
            // over to the window, which then owns it.
            auto recorder = std::make_unique<Recorder>(recordFile);
            if (!recorder->ok()) {
                fmt::print(err, "play: {}: cannot write the recording\n", recordFile);
                return exitCannotCreate;
            }
            window->record(std::move(recorder));
        }
        if (watch) window->watch(levelDir, err);
    }

    std::optional<StartAtRun> startRun;
    // Kept in a local optional because RunOptions receives just a pointer to it, as it does for
    // the input script.
    if (start) startRun.emplace(*start, TestLearner{settings->testLearner, settings->testPassword});

    RunOptions options;
    options.seconds = seconds;
    options.delta = delta;
    options.reachabilityUrl = settings->reachabilityUrl;
    options.results = settings->results;
    options.saveFolder = settings->saveFolder;
    options.pendingFolder = settings->pendingFolder;
    options.script = input ? &*input : nullptr;
    options.startAt = startRun ? &*startRun : nullptr;
    options.stop = stop;
    options.hooks = window.get();
    if (logOut.is_open())
        options.onLog = [&logOut, delta](const engine::LogLine& line) {
            // The time is frame number times delta: frame 90 with the default delta is printed as
            // 1.500, padded to nine characters.
            fmt::print(logOut, "{:9.3f} {:<7} {}\n", static_cast<double>(line.frame) * delta,
                       levelName(line.level), line.text);
        };
    options.onTranscript = [&out](const engine::TranscriptLine& line) {
        fmt::print(out, "[{:8.3f}] {}: {}\n", line.time, line.channel, line.text);
        // Flushed line by line so that a program reading stdout through a pipe gets each line as
        // it is told.
        out.flush();
    };
    // Gets the start both resolved, inside options, and as the text typed by the user.
    runWithReloads(*level, options, window.get(), TestLearner{settings->testLearner, settings->testPassword},
                   startAt, stop);
    // The order decides the exit code: a window error comes before an interruption, and that
    // before success. A script that did not finish gets a message but leaves the code unchanged.
    if (window && !window->error().empty()) {
        fmt::print(err, "play: {}\n", window->error());
        return exitCannotCreate;
    }
    if (input && !input->finished()) fmt::print(err, "play: {}\n", input->waiting());
    if (stop && stop->load()) return exitInterrupted;
    return exitOk;
}

} // namespace play
