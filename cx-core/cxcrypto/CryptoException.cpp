#include "cxcrypto/CryptoException.h"

namespace cxcrypto {

CryptoException::CryptoException(ErrorCodes code, std::optional<std::string> message)
    : CxException(kCategory, code, std::move(message), cxlog::Level::error) {}

}  // namespace cxcrypto
