#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cxexception/CxException.h"

namespace cxcrypto {

// Every failure of the cryptographic primitives (category 1), logged at error level when built.
class CryptoException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        InvalidPasswordLength = 1000,
        InvalidAeadDataLength = 1001,
        InvalidSealedBoxLength = 1002,
        InvalidHexLength = 1004,
        InvalidHexByte = 1005,
        InvalidInputLength = 1006,
        InvalidBoxLength = 1007,
        Base64DecodeFailed = 2000,
        SealedBoxEncryptionFailed = 2001,
        AeadEncryptionFailed = 2002,
        SealedBoxDecryptionFailed = 2003,
        AeadDecryptionFailed = 2004,
        PublicKeyConversionFailed = 2005,
        PrivateKeyConversionFailed = 2006,
        PasswordHashingFailed = 2007,
        KeyGenerationFailed = 2008,
        SigningFailed = 2009,
        AesEncryptionFailed = 2010,
        AesDecryptionFailed = 2011,
        Sha1Failed = 2012,
        Md5Failed = 2013,
        RsaDecryptionFailed = 2014,
        RsaEncryptionFailed = 2015,
        RsaKeyGenerationFailed = 2016,
        BoxDecryptionFailed = 2017,
    };

    static constexpr std::uint8_t kCategory = 1;

    explicit CryptoException(ErrorCodes code, std::optional<std::string> message = std::nullopt);
};

}  // namespace cxcrypto
