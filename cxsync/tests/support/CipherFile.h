#pragma once

#include <cstdint>
#include <filesystem>

namespace cxsync::test {

// The encrypted file in `cipherFolder` that holds the plain file at `plainPath` of its mounted
// locker: the one with the plain file's inode number. Throws std::runtime_error when none does.
std::filesystem::path cipherFileOf(const std::filesystem::path& cipherFolder,
                                   const std::filesystem::path& plainPath);

// Flips one byte of the cipher block that holds plain block `plainBlock` (4,096 bytes each), as
// a write cut short at a page boundary leaves it half new, half old: the block fails
// authentication on every later read. Throws std::runtime_error when the block is not there.
void tearCipherBlock(const std::filesystem::path& cipherFile, std::uint64_t plainBlock);

}  // namespace cxsync::test
