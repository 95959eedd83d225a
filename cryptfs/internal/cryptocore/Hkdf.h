#pragma once

#include <string_view>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::cryptocore {

// HKDF-SHA256 (RFC 5869). An empty salt keys the extract step with 32 zero bytes.
// Stops the process when the crypto library fails.
SecretBytes HkdfSha256(ByteView ikm, ByteView salt, ByteView info, size_t length);

// HKDF-SHA256 without salt, the master key as input keying material, the label as info.
SecretBytes hkdfDerive(ByteView masterKey, std::string_view label, size_t length);

}  // namespace cryptfs::cryptocore
