#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Measuring helpers shared by the benchmarks.
namespace cxbench {

// Peak resident memory since the last reset, in MiB.
long peakRssMiB();
void resetPeakRss();
// Wall-clock seconds the work took.
double seconds(const std::function<void()>& work);
// The fewest wall-clock seconds of `rounds` runs of the work (the machine is shared).
double bestSeconds(int rounds, const std::function<void()>& work);
// A file of `size` pseudo-random bytes (the same for the same seed).
void writeRandomFile(const std::filesystem::path& path, std::uint64_t size,
                     std::uint64_t seed = 42);

// A fresh local emulator in `state`, started with the services' fixture script and stopped on
// destruction. Throws std::runtime_error when it does not start.
class ScopedEmulator {
public:
    ScopedEmulator(std::filesystem::path servicesDir, std::filesystem::path state);
    ~ScopedEmulator();
    ScopedEmulator(const ScopedEmulator&) = delete;
    ScopedEmulator& operator=(const ScopedEmulator&) = delete;

    std::filesystem::path infoFile() const { return m_state / "emulator.info"; }
    const std::string& url() const { return m_url; }  // ends in "/"
    const std::string& ca() const { return m_ca; }

private:
    std::filesystem::path m_script;
    std::filesystem::path m_state;
    std::string m_url;
    std::string m_ca;
};

// The numbers of a comma-separated list ("10000,20000"), as the benchmarks take their sizes.
std::vector<std::size_t> counts(const char* text);

std::string shellQuote(const std::string& text);
// Runs a shell command; throws std::runtime_error when it fails.
void run(const std::string& command);

}  // namespace cxbench
