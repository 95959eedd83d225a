#pragma once

#include <memory>
#include <string_view>

#include "internal/cryptocore/AEAD.h"
#include "internal/cryptocore/EME.h"
#include "internal/cryptocore/Random.h"

namespace cryptfs::cryptocore {

enum AEADTypeEnum : int {
    BackendEvpGcm = 3,
    BackendBuiltinGcm = 4,
    BackendAesSiv = 5,
};

// HKDF labels. Part of the locker format: changing one makes every existing locker unreadable.
inline constexpr std::string_view hkdfInfoNames = "Cofferix locker names";          // 21
inline constexpr std::string_view hkdfInfoContent = "Cofferix locker content.";     // 24
inline constexpr std::string_view hkdfInfoSiv = "Cofferix locker content AES-SIV";  // 31
static_assert(hkdfInfoNames.size() == 21);
static_assert(hkdfInfoContent.size() == 24);
static_assert(hkdfInfoSiv.size() == 31);

// The two ciphers of one mount, derived from the locker's 32-byte volume key. Read by every
// serving thread at once; only Wipe writes it, after serving has ended.
class CryptoCore {
public:
    // Refuses any key that is not 32 bytes ("Unsupported key length N") with a null core.
    // The caller keeps its key and zeroes it. A wrong nonce length for the backend or an
    // unknown backend stops the process.
    static Result<std::unique_ptr<CryptoCore>> New(ByteView masterKey, AEADTypeEnum backend,
                                                   int IVBitLen, bool useHKDF, bool forceDecode);

    // Present until Wipe.
    const EME* EMECipher() const { return m_eme.get(); }
    const AEAD* AEADCipher() const { return m_aead.get(); }
    AEADTypeEnum AEADBackend() const { return m_backend; }
    const nonceGenerator& IVGenerator() const { return m_ivGenerator; }
    int IVLen() const { return m_ivLen; }

    // Zeroes the AEAD key copy and drops both ciphers.
    void Wipe();

private:
    CryptoCore(std::unique_ptr<EME> eme, std::unique_ptr<AEAD> aead, AEADTypeEnum backend,
               int ivLen);

    std::unique_ptr<EME> m_eme;
    std::unique_ptr<AEAD> m_aead;
    AEADTypeEnum m_backend;
    nonceGenerator m_ivGenerator;
    int m_ivLen;
};

}  // namespace cryptfs::cryptocore
