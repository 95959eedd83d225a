// Key schedules inside the crypto library's contexts stay out of core dumps: no readable
// memory that a dump would include holds the key.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/CryptoCore.h"
#include "internal/cryptocore/EME.h"
#include "internal/cryptocore/KeyMemory.h"
#include "internal/cryptocore/StupidGCM.h"

namespace cryptfs {
namespace {

struct Mapping {
    uintptr_t from = 0;
    uintptr_t to = 0;
    std::string perms;
    std::string name;
    bool dontDump = false;
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> out;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::istringstream in(line);
        std::string range, perms;
        in >> range >> perms;
        const auto dash = range.find('-');
        if (dash != std::string::npos && perms.size() == 4 &&
            range.find_first_not_of("0123456789abcdef-") == std::string::npos) {
            Mapping m;
            m.from = std::stoull(range.substr(0, dash), nullptr, 16);
            m.to = std::stoull(range.substr(dash + 1), nullptr, 16);
            m.perms = perms;
            std::string skip;
            in >> skip >> skip >> skip;
            std::getline(in, m.name);
            m.name.erase(0, m.name.find_first_not_of(' '));
            out.push_back(m);
        } else if (line.starts_with("VmFlags:") && !out.empty()) {
            out.back().dontDump = line.find(" dd") != std::string::npos;
        }
    }
    return out;
}

// Mappings a core dump includes that hold `needle`: writable private memory, the main
// thread's stack left out (the cipher's set-up may leave key bytes in dead stack frames).
std::vector<std::string> dumpedCopies(ByteView needle) {
    std::vector<std::string> found;
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    for (const auto& m : mappings()) {
        const size_t len = m.to - m.from;
        if (m.dontDump || m.perms[0] != 'r' || m.perms[1] != 'w' || m.name == "[stack]" ||
            m.name == "[vvar]" || len > (size_t{1} << 30)) {
            continue;
        }
        std::vector<uint8_t> buf(len);
        if (::pread(mem, buf.data(), len, static_cast<off_t>(m.from)) !=
            static_cast<ssize_t>(len)) {
            continue;
        }
        if (std::search(buf.begin(), buf.end(), needle.begin(), needle.end()) != buf.end()) {
            found.push_back(m.name.empty() ? "anonymous" : m.name);
        }
    }
    ::close(mem);
    return found;
}

// Drawn straight into key memory, so that no other copy exists.
SecretBytes randomKey() {
    SecretBytes key(32);
    if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
        std::abort();
    }
    return key;
}

TEST(KeyMemory, HooksAreInPlace) {
    EXPECT_TRUE(cryptocore::KeyMemoryActive());
}

TEST(KeyMemory, KeyedContextsAreLeftOutOfDumps) {
    // Warm up: the library's own first-use state is not what this measures.
    Bytes sealed;
    stupidgcm::StupidGCM(randomKey().view(), false).Seal(sealed, Bytes(16, 1), Bytes(8, 2), {});
    (void)cryptocore::EME(randomKey().view()).Encrypt(Bytes(16, 1), Bytes(16, 2));
    const size_t before = cryptocore::KeyMemoryInUse();

    // The key itself lives in locked, dump-excluded memory; an AES-256 key schedule begins
    // with the key's own 32 bytes.
    const SecretBytes key = randomKey();
    {
        stupidgcm::StupidGCM gcm(key.view(), false);
        cryptocore::EME eme(key.view());
        gcm.Seal(sealed, Bytes(16, 3), Bytes(100, 4), {});
        (void)eme.Encrypt(Bytes(16, 5), Bytes(32, 6));
        EXPECT_GT(cryptocore::KeyMemoryInUse(), before);
        EXPECT_EQ(dumpedCopies(key.view()), std::vector<std::string>{});
    }
    EXPECT_EQ(cryptocore::KeyMemoryInUse(), before);
}

}  // namespace
}  // namespace cryptfs
