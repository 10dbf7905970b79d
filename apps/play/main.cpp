// play: the game runner.
#include "CommandLine.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace {
// Atomic because the signal handler stores to it at an arbitrary moment while commandLine, given
// its address, is running.
std::atomic<bool> stopRequested{false};
extern "C" void onSignal(int) { stopRequested.store(true); }
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return play::commandLine(argc, argv, std::cout, std::cerr, &stopRequested);
}
