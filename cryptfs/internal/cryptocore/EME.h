#pragma once

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/CipherContextPool.h"

namespace cryptfs::cryptocore {

// EME (ECB-Mix-ECB), the wide-block mode of Halevi and Rogaway, over AES-256 with a 16-byte
// tweak. Messages are 1 to 128 blocks of 16 bytes; anything else, or a tweak that is not 16
// bytes, is a caller's bug and stops the process. Thread-safe; the key is copied.
class EME {
public:
    static constexpr size_t BlockSize = 16;
    static constexpr size_t MaxBlocks = 128;

    explicit EME(ByteView key);
    // The pools make their contexts from this object's key: it stays where it was made.
    EME(const EME&) = delete;
    EME& operator=(const EME&) = delete;

    Bytes Encrypt(ByteView tweak, ByteView data) const { return transform(tweak, data, true); }
    Bytes Decrypt(ByteView tweak, ByteView data) const { return transform(tweak, data, false); }

private:
    Bytes transform(ByteView tweak, ByteView data, bool encrypt) const;

    SecretBytes m_key;
    SecretBytes m_L;  // 2 * E_K(0)
    // Keyed contexts, one pool per direction: a name costs no key expansion.
    mutable CipherContextPool m_encPool;
    mutable CipherContextPool m_decPool;
};

}  // namespace cryptfs::cryptocore
