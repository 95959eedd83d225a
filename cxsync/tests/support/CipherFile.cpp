/*
 * Finds the encrypted file behind a plain file of a mounted locker and damages a chosen block in
 * it. cipherFileOf matches inode numbers across the two trees, and its result is what
 * tearCipherBlock takes to flip one byte in place.
 */
#include "support/CipherFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace cxsync::test {
namespace {

// An encrypted file: a header, then one authenticated cipher block per plain block.
constexpr std::uint64_t kHeaderBytes = 18;
constexpr std::uint64_t kCipherBlock = 4128;

}  // namespace

std::filesystem::path cipherFileOf(const std::filesystem::path& cipherFolder,
                                   const std::filesystem::path& plainPath) {
    struct stat plain {};
    if (::stat(plainPath.c_str(), &plain) == 0) {
        // The volume gives each plain file the inode number of its cipher file.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cipherFolder)) {
            // Inode numbers are unique only within one file system, so the device must differ too:
            // a match on the plain file's own device would not be its cipher file.
            struct stat cipher {};
            if (entry.is_regular_file() && ::stat(entry.path().c_str(), &cipher) == 0 &&
                cipher.st_ino == plain.st_ino && cipher.st_dev != plain.st_dev) {
                return entry.path();
            }
        }
    }
    throw std::runtime_error("no cipher file holds " + plainPath.string());
}

void tearCipherBlock(const std::filesystem::path& cipherFile, std::uint64_t plainBlock) {
    // Block 2 gives 18 + 2 * 4128 + 100 = 8374, which is 100 bytes into that cipher block.
    const auto offset = static_cast<off_t>(kHeaderBytes + plainBlock * kCipherBlock + 100);
    const int fd = ::open(cipherFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + cipherFile.string());
    }
    unsigned char byte = 0;
    // Past the end of the file pread returns 0, so nothing is written and the file never grows.
    bool torn = ::pread(fd, &byte, 1, offset) == 1;
    // XOR undoes itself: tearing the same block twice restores the byte.
    byte ^= 0x40;
    torn = torn && ::pwrite(fd, &byte, 1, offset) == 1;
    ::close(fd);
    if (!torn) {
        throw std::runtime_error("no block " + std::to_string(plainBlock) + " in " +
                                 cipherFile.string());
    }
}

}  // namespace cxsync::test
