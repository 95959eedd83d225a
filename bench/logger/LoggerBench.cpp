// The cost on the caller's thread of a log call that the level filter drops and of the hand-off
// of one that passes, each beside an empty function call measured in the same run. Passing calls
// go in bursts below the logging queue's depth and the queue is drained outside the timing: the
// caller never waits for file output. Best of the rounds: the machine is shared.
//
// Usage: vexologger_bench [calls per burst (default 10000)]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr int kBursts = 10;

[[gnu::noinline]] void emptyCall(const char* message) {
    asm volatile("" : : "r"(message) : "memory");
}

// Nanoseconds per call, best round; `after` runs after each burst, outside the timing.
double perCall(int calls, const std::function<void()>& call, const std::function<void()>& after) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        Clock::duration spent{};
        for (int burst = 0; burst < kBursts; ++burst) {
            const auto start = Clock::now();
            for (int i = 0; i < calls; ++i) {
                call();
            }
            spent += Clock::now() - start;
            after();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(spent).count() /
                                  (static_cast<double>(calls) * kBursts));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 10000;
    char pattern[] = "/tmp/vexologger-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(pattern);
    const auto bundle = std::make_shared<const vexo::Bundle>("com.example.bench", std::nullopt);
    vexo::Logger logger(bundle, "", folder, vexo::LogLevel::info, vexo::LogLevel::off);
    const std::string text = "Synced locker with 12 changes";

    const double empty = perCall(
        calls, [&] { emptyCall(text.c_str()); }, [] {});
    const double dropped = perCall(
        calls, [&] { logger.debug(text); }, [] {});
    const double handedOff = perCall(
        calls, [&] { logger.info(text); }, [] { vexo::drainLogs(); });

    std::printf("empty function call     %8.1f ns\n", empty);
    std::printf("filtered-out log call   %8.1f ns  (%.0f x the empty call)\n", dropped,
                dropped / empty);
    std::printf("passing call, hand-off  %8.1f ns  (%.0f x the empty call)\n", handedOff,
                handedOff / empty);
    std::filesystem::remove_all(folder);
    return 0;
}
