// The cost of the read-operation callback the file system calls before every read of a mounted
// locker, against an empty function called the same way (through a function pointer the compiler
// cannot see through) in the same run. Best of the rounds: the machine is shared.
//
// Usage: cofferix_read_callback_bench [calls (default 50000000)]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/AccountStatePort.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/MainViewModel.h"
#include "shell/NothingStoredAccountState.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

class Inactivity final : public cofferix::InactivityServiceProtocol {
public:
    std::atomic<bool>& inputOutputOperationPerformed() override { return m_flag; }
    void startAutolockTimer() override {}
    void restartAutolockTimer() override {}
    void clearAutolockTimer() override {}
    void setAppLockingDelegate(cofferix::AppLockingProcessDelegate*) override {}

private:
    std::atomic<bool> m_flag{false};
};

__attribute__((noinline)) void emptyCallback() {
    asm volatile("");
}

double nanosecondsPerCall(void (*function)(), long calls) {
    void (*volatile callback)() = function;
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) {
            callback();
        }
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(calls));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 50'000'000;
    auto inactivity = std::make_shared<Inactivity>();
    cofferix::MainViewModel viewModel(
        {std::make_shared<cofferix::NothingStoredAccountState>(), inactivity});
    const double empty = nanosecondsPerCall(&emptyCallback, calls);
    const double callback =
        nanosecondsPerCall(&cofferix::MainViewModel::readOperationCallback, calls);
    std::printf("empty function:          %6.2f ns per call\n", empty);
    std::printf("read-operation callback: %6.2f ns per call (%.2f× the empty call)\n", callback,
                callback / empty);
    return 0;
}
