#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cxfs/FileSandbox.h"
#include "cxfs/Path.h"

namespace cxcore {

// Declared metadata sizes above this are refused before anything is allocated; the metadata of a
// real file is a few hundred bytes.
inline constexpr std::size_t kMaxLockerV1MetadataSize = 16 * 1024 * 1024;

// The largest first-generation file the format allows: the leading fields, the largest metadata
// block read, the content of one GCM stream (at most 2^32 - 2 blocks of 16 bytes) and its tag.
inline constexpr std::uint64_t kMaxLockerV1FileSize =
    16 + kMaxLockerV1MetadataSize + ((std::uint64_t{1} << 32) - 2) * 16 + 16;

// Decrypts the first-generation locker file `file` (a "CX01" file) into the plain file `output`,
// replacing what is there, with the user's legacy RSA private key (unencrypted PEM text).
//
// The plain content is written to a fresh, privately named file in the sandbox and reaches
// `output` by one rename only after the content's tag is verified, so after any failure nothing
// was written at `output` and the scratch file is gone. The sandbox and `output` must be on one
// file system.
//
// Raises CxCoreException FailedToDecryptLockerV1File for every fault of the format itself
// (also for declared sizes above kMaxLockerV1MetadataSize, before anything of that size is
// allocated, and for a file larger than kMaxLockerV1FileSize),
// CryptoException for a content key of the wrong length and for failed authentication of the
// metadata or the content, and FilesystemException when the scratch file cannot be created or
// the final rename fails. Blocking; any thread, one call per sandbox at a time.
void decryptLockerV1File(const cxfs::AbsolutePath& file, const cxfs::AbsolutePath& output,
                         const std::vector<std::byte>& rsaPrivateKeyPem,
                         const cxfs::FileSandbox& sandbox);

}  // namespace cxcore
