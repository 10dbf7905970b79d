#pragma once
// The play program's command line: options, messages and exit codes (README.md beside this
// file lists them). main() only calls this; tests call it with their own streams.
#include <atomic>
#include <iosfwd>

namespace play {

// Exit codes of a Linux program.
enum Exit : int {
    exitOk = 0,
    exitUsage = 64,        // bad command line
    exitBadContent = 65,   // the level or the input script has errors
    exitNoInput = 66,      // the level folder, its level file or the input script is missing
    exitUnavailable = 69,  // no window can be opened (no display)
    exitCannotCreate = 73, // the log file or a screenshot cannot be written
    exitConfig = 78,       // the settings file is wrong
    exitInterrupted = 130  // stopped by SIGINT or SIGTERM
};

// `stop`, when given, ends a run at the next frame once set (the signal handlers set it).
int commandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* stop = nullptr);

} // namespace play
