/*
 * Checks how secrets are held in memory: who owns the bytes after a copy or move, that their pages
 * are locked and kept out of core dumps, that released bytes are zeroed, and that small secrets
 * share pages. The memory properties are read from the kernel and not from the class, by looking
 * an address up in the process's own smaps and taking the locked total from its status file. The
 * tests therefore need Linux with proc mounted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes content(const CXSecretBytes& secret) {
    return {secret.bytes().begin(), secret.bytes().end()};
}

std::uintptr_t address(const std::uint8_t* byte) {
    return reinterpret_cast<std::uintptr_t>(byte);
}

// The kernel's flags of the mapping that holds the address ("lo" locked, "dd" not dumped).
std::set<std::string> mappingFlags(std::uintptr_t at) {
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream head(line);
        // A mapping starts with a line such as "7f00-7f10 rw-p", where the first blank comes
        // before any colon. Detail lines such as "Size: 4 kB" have the colon first and are turned
        // away before any parsing.
        if (line.find(':') > line.find(' ') && head >> std::hex >> from >> dash >> to &&
            dash == '-') {
            // The end address is exclusive. The flag holds until the next mapping's first line, so
            // the VmFlags line met while it is set belongs to the mapping searched for.
            inside = from <= at && at < to;
        } else if (inside && line.starts_with("VmFlags:")) {
            std::istringstream words(line.substr(8));
            return {std::istream_iterator<std::string>(words), {}};
        }
    }
    // An address in no mapping gives an empty set, which makes the callers' checks for a flag
    // fail.
    return {};
}

// Locked memory of the whole process, in kB.
long lockedKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmLck:")) {
            // Skips the six characters of the label; stol passes over the blanks and stops at the
            // unit.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Asks whether the insertion would compile, without running it, so adding such an operator for
// secrets breaks the build at the assertion below.
template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

// Key material never reaches a text by accident.
static_assert(!Streamable<CXSecretBytes>);
static_assert(!std::is_convertible_v<CXSecretBytes, std::string>);
// Covers explicit conversions too, which the convertibility check above does not see.
static_assert(!std::is_constructible_v<std::string, CXSecretBytes>);

TEST(SecretBytes, ACopyIsASecondAllocationOfTheSameBytes) {
    const CXSecretBytes key(Bytes{1, 2, 3});
    const CXSecretBytes copy = key;
    EXPECT_EQ(content(copy), (Bytes{1, 2, 3}));
    EXPECT_NE(copy.bytes().data(), key.bytes().data());
}

TEST(SecretBytes, AMoveTakesTheAllocationAndLeavesNothingBehind) {
    CXSecretBytes key(Bytes(64, 9));
    const auto* data = key.bytes().data();
    CXSecretBytes moved = std::move(key);
    EXPECT_EQ(moved.bytes().data(), data);
    EXPECT_EQ(moved.size(), 64u);
    EXPECT_TRUE(key.empty());  // NOLINT: the moved-from state is part of the contract
    // Assigns over an object that already holds a secret, which must be replaced as a whole.
    moved = CXSecretBytes(Bytes{5});
    EXPECT_EQ(content(moved), Bytes{5});
}

TEST(SecretBytes, TextFormsKeepTheirCharacters) {
    const auto secret = CXSecretBytes::fromText("AAEC/w==");
    EXPECT_EQ(secret.text(), "AAEC/w==");
    EXPECT_EQ(secret.size(), 8u);
    EXPECT_TRUE(CXSecretBytes::fromText("").empty());
    EXPECT_TRUE(CXSecretBytes().text().empty());
}

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

TEST(SecretBytes, EveryByteIsOnLockedPagesLeftOutOfCoreDumps) {
    // Shared small pages, the largest shared slot, and blocks with pages of their own.
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{33}, kPage / 2, kPage / 2 + 1, 3 * kPage + 5}) {
        const CXSecretBytes secret(Bytes(size, 7));
        // Both ends are looked up because a block of three pages and 5 bytes reaches over at least
        // four pages.
        for (const auto* byte : {secret.bytes().data(), &secret.bytes().back()}) {
            const auto flags = mappingFlags(address(byte));
            EXPECT_TRUE(flags.contains("lo")) << size;
            EXPECT_TRUE(flags.contains("dd")) << size;
        }
        EXPECT_EQ(content(secret), Bytes(size, 7));
    }
}

TEST(SecretBytes, AReleasedSecretIsZeroedWhileItsPageStaysInUse) {
    // Blocks of one size share pages; a neighbour keeps the page mapped, so reading is safe.
    std::vector<CXSecretBytes> secrets;
    for (int n = 0; n < 8; ++n) {
        secrets.emplace_back(Bytes(1000, 0xA5));
    }
    const auto pageOf = [](const CXSecretBytes& secret) {
        return address(secret.bytes().data()) / kPage;
    };
    // The allocator decides which blocks share a page, so a neighbour of the first secret is
    // searched for. The search starts at the second element, since the first would match itself.
    const auto neighbour = std::find_if(secrets.begin() + 1, secrets.end(), [&](const auto& s) {
        return pageOf(s) == pageOf(secrets.front());
    });
    ASSERT_NE(neighbour, secrets.end());
    // Volatile makes each check below a real read of memory, so the compiler cannot assume the old
    // content.
    const volatile std::uint8_t* released = secrets.front().bytes().data();
    secrets.front() = CXSecretBytes();
    for (std::size_t at = 0; at < 1000; ++at) {
        ASSERT_EQ(released[at], 0) << at;
    }
    EXPECT_EQ(content(*neighbour), Bytes(1000, 0xA5));
}

TEST(SecretBytes, ManySmallSecretsShareTheirPages) {
    // A page per key would lock 40 MB here, past the usual 8 MB limit of a user's process.
    const long before = lockedKilobytes();
    std::vector<CXSecretBytes> keys;
    for (int n = 0; n < 10000; ++n) {
        keys.emplace_back(Bytes(32, static_cast<std::uint8_t>(n)));
    }
    // The keys hold 320,000 bytes, about 313 kB, so this limit leaves room for the allocator's
    // overhead while ruling out a page for each key.
    EXPECT_LT(lockedKilobytes() - before, 1024);
    EXPECT_TRUE(mappingFlags(address(keys.back().bytes().data())).contains("lo"));
    // The fill byte is the index cut to eight bits: 4242 less 16 times 256 is 146.
    EXPECT_EQ(content(keys[4242]), Bytes(32, static_cast<std::uint8_t>(4242)));
}

}  // namespace
