#pragma once

#include <cstddef>
#include <vector>

#include "cxfs/FileSandbox.h"
#include "cxfs/Path.h"

namespace cxcore {

// Decrypts the first-generation locker file `file` (a "CX01" file) into the plain file `output`,
// replacing what is there, with the user's legacy RSA private key (unencrypted PEM text).
//
// The plain content is written to a fresh, privately named file in the sandbox and reaches
// `output` by one rename only after the content's tag is verified, so after any failure nothing
// was written at `output` and the scratch file is gone. The sandbox and `output` must be on one
// file system.
//
// Raises CxCoreException FailedToDecryptLockerV1File for every fault of the format itself
// (also for declared sizes above 16 MiB, before anything of that size is allocated),
// CryptoException for a content key of the wrong length and for failed authentication of the
// metadata or the content, and FilesystemException when the scratch file cannot be created or
// the final rename fails. Blocking; any thread, one call per sandbox at a time.
void decryptLockerV1File(const cxfs::AbsolutePath& file, const cxfs::AbsolutePath& output,
                         const std::vector<std::byte>& rsaPrivateKeyPem,
                         const cxfs::FileSandbox& sandbox);

}  // namespace cxcore
