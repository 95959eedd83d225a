/*
 * Turns the 32-byte master key into one name cipher and one content cipher and holds both until
 * Wipe. With useHKDF each cipher gets its own derived key; without it the name cipher takes the
 * master key itself, and the content key is the master key or, for AES-SIV, its SHA-512 hash.
 * Temporary keys live in SecretBytes, so they are zeroed when their scope ends.
 */
#include "internal/cryptocore/CryptoCore.h"

#include <openssl/sha.h>

#include "internal/cryptocore/Hkdf.h"
#include "internal/cryptocore/SivAead.h"
#include "internal/cryptocore/StupidGCM.h"
#include "internal/tlog/Log.h"

namespace cryptfs::cryptocore {

CryptoCore::CryptoCore(std::unique_ptr<EME> eme, std::unique_ptr<AEAD> aead, AEADTypeEnum backend,
                       int ivLen)
    : m_eme(std::move(eme)),
      m_aead(std::move(aead)),
      m_backend(backend),
      m_ivGenerator(static_cast<size_t>(ivLen)),
      m_ivLen(ivLen) {}

Result<std::unique_ptr<CryptoCore>> CryptoCore::New(ByteView masterKey, AEADTypeEnum backend,
                                                    int IVBitLen, bool useHKDF, bool forceDecode) {
    // Returned as an ordinary error here; without HKDF the key goes straight to EME, whose
    // constructor stops the process on any other length.
    if (masterKey.size() != 32) {
        return {nullptr, Error::Text(fmt::format("Unsupported key length {}", masterKey.size()))};
    }
    std::unique_ptr<EME> eme;
    if (useHKDF) {
        SecretBytes nameKey = hkdfDerive(masterKey, hkdfInfoNames, 32);
        eme = std::make_unique<EME>(nameKey.view());
    } else {
        eme = std::make_unique<EME>(masterKey);
    }
    // Bits to bytes: 128 gives 16, 96 gives 12.
    const int ivLen = IVBitLen / 8;

    std::unique_ptr<AEAD> aead;
    switch (backend) {
        case BackendEvpGcm:
        case BackendBuiltinGcm: {
            SecretBytes contentKey =
                useHKDF ? hkdfDerive(masterKey, hkdfInfoContent, 32) : SecretBytes(masterKey);
            if (backend == BackendEvpGcm) {
                if (ivLen != 16) {
                    tlog::Fatal("stupidgcm only supports 128-bit IVs");
                }
                aead = std::make_unique<stupidgcm::StupidGCM>(contentKey.view(), forceDecode);
            } else {
                if (ivLen <= 0) {
                    tlog::Fatal("cipher: the nonce can't have zero length");
                }
                aead = stupidgcm::StupidGCM::NewPlatform(contentKey.view(),
                                                         static_cast<size_t>(ivLen));
            }
            break;  // contentKey is zeroed here; the AEAD keeps its own copy
        }
        case BackendAesSiv: {
            if (ivLen != 16) {
                tlog::Fatal("AES-SIV must use 16-byte nonces");
            }
            // This backend takes 64 bytes, twice the master key, so the key is expanded even
            // without HKDF; a SHA-512 digest fills the buffer exactly.
            SecretBytes key64(64);
            if (useHKDF) {
                key64 = hkdfDerive(masterKey, hkdfInfoSiv, 64);
            } else {
                SHA512(masterKey.data(), masterKey.size(), key64.data());
            }
            aead = std::make_unique<siv_aead::sivAead>(key64.view());
            break;
        }
        default:
            tlog::Fatal("unknown backend cipher");
    }
    return {std::unique_ptr<CryptoCore>(
                new CryptoCore(std::move(eme), std::move(aead), backend, ivLen)),
            {}};
}

void CryptoCore::Wipe() {
    if (m_backend == BackendEvpGcm || m_backend == BackendAesSiv) {
        tlog::debugLog.Printf("CryptoCore.Wipe: Wiping AEADBackend {} key",
                              static_cast<int>(m_backend));
        // Null after an earlier Wipe, which makes a second call harmless.
        if (m_aead) {
            m_aead->Wipe();
        }
    } else {
        tlog::debugLog.Printf("CryptoCore.Wipe: Only nil'ing stdlib refs");
    }
    // From here on the cipher getters return null, and pointers obtained from them earlier dangle.
    m_aead.reset();
    m_eme.reset();
}

}  // namespace cryptfs::cryptocore
