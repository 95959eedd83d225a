/*
 * Measures time and peak memory for the benchmarks, and supplies their input files, size lists and
 * emulator. Memory figures come from the kernel's high-water mark in /proc, so a caller resets it,
 * does the work and then reads it. Shell commands go through one helper that turns a failure into
 * an exception, and paths are quoted before they are put into a command. The emulator object
 * starts its server through that helper and then reads the address and CA from the info file.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace cxbench {

long peakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            // Skips the six characters of the label; stol passes over the blanks and stops at the
            // unit. "VmHWM: 204800 kB" gives 200.
            return std::stol(line.substr(6)) / 1024;
        }
    }
    return -1;
}

void resetPeakRss() {
    // Writing 5 makes Linux set the peak to the current resident size. The temporary stream is
    // flushed and closed at the end of the statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bestSeconds(int rounds, const std::function<void()>& work) {
    // Stays the result when rounds is zero or negative.
    double fastest = 1e30;
    for (int round = 0; round < rounds; ++round) {
        fastest = std::min(fastest, seconds(work));
    }
    return fastest;
}

void writeRandomFile(const std::filesystem::path& path, std::uint64_t size, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    std::mt19937_64 random(seed);
    for (std::uint64_t done = 0; done < size; done += block.size()) {
        for (std::size_t i = 0; i < block.size(); i += 8) {
            const auto value = random();
            std::memcpy(block.data() + i, &value, 8);
        }
        // The last block is cut to what remains: for 1.5 MiB the second write takes 524288 bytes.
        out.write(block.data(),
                  std::streamsize(std::min<std::uint64_t>(block.size(), size - done)));
    }
    // Stream errors persist, so one test covers the opening and the writes.
    if (!out) {
        throw std::runtime_error("could not write " + path.string());
    }
}

std::vector<std::size_t> counts(const char* text) {
    std::vector<std::size_t> result;
    std::istringstream in(text);
    // An empty text gives an empty list; an empty item, as in "1,,2", makes stoull throw.
    for (std::string item; std::getline(in, item, ',');) {
        result.push_back(std::stoull(item));
    }
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
        // 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

ScopedEmulator::ScopedEmulator(std::filesystem::path servicesDir, std::filesystem::path state)
    : m_script(servicesDir / "emulator_fixture.py"), m_state(std::move(state)) {
    run("/usr/bin/python3 " + shellQuote(m_script.string()) + " start --state " +
        shellQuote(m_state.string()) + " > /dev/null");
    std::ifstream info(infoFile());
    std::string line;
    while (std::getline(info, line)) {
        // Splits at the first equals sign, so a value may contain more of them.
        const auto eq = line.find('=');
        if (line.substr(0, eq) == "url") {
            m_url = line.substr(eq + 1);
        } else if (line.substr(0, eq) == "ca") {
            m_ca = line.substr(eq + 1);
        }
    }
}

ScopedEmulator::~ScopedEmulator() {
    // Calls system directly because run() throws, and an exception leaving a destructor would end
    // the program.
    std::system(("/usr/bin/python3 " + shellQuote(m_script.string()) + " stop --state " +
                 shellQuote(m_state.string()))
                    .c_str());
}

}  // namespace cxbench
